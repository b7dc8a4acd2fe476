/*
 * Finds what lies at a path below one root by reaching its folder through a chain of held folders
 * and looking up the last name there. Root opens the root when first needed and sets up the chain,
 * so Look and ParentOf call it before they use the chain. Look turns absence into an empty
 * EntryInfo, whereas ParentOf passes the error on.
 */
#include "engine/plan/root_entry_lookup.h"

#include <cerrno>
#include <utility>

namespace vantro::engine::plan {

namespace {

// No such entry in the tree: nothing there, or the way to it is no folder of the tree.
bool MeansMissing(int code) {
    // ELOOP is the error for a link met where none may be followed.
    return IsAbsenceError(code) || code == ELOOP;
}

}  // namespace

RootEntryLookup::RootEntryLookup(std::string root) : rootText_(std::move(root)) {}

RootEntryLookup::RootEntryLookup(std::shared_ptr<const fs::FolderHandle> root, std::string rootText)
    : rootText_(std::move(rootText)), root_(std::move(root)) {}

RootEntryLookup::~RootEntryLookup() = default;

void RootEntryLookup::Forget() {
    // Before the first look there is no chain, and so nothing to close.
    if (chain_) chain_->Forget();
}

void RootEntryLookup::CheckAgain() {
    if (chain_) chain_->CheckAgain();
}

Result<const fs::FolderHandle*> RootEntryLookup::Root() {
    if (!root_ && !rootError_) {
        Result<fs::FolderHandle> opened = fs::OpenRoot(rootText_.empty() ? "." : rootText_, fs::FolderUse::Reach);
        if (opened) {
            root_ = std::make_shared<const fs::FolderHandle>(std::move(opened.Value()));
        } else if (opened.Error().Code == EMFILE || opened.Error().Code == ENFILE) {
            // Short of handles for now: a later look opens it.
            return opened.Error();
        } else {
            // Kept for good: later calls return this error without trying again.
            rootError_ = opened.Error();
        }
    }
    if (rootError_) return *rootError_;
    // Made here because a root handed to the constructor skips the opening above.
    if (!chain_) chain_.emplace(*root_, rootText_);
    return root_.get();
}

Result<const fs::FolderHandle*> RootEntryLookup::ParentOf(std::string_view relativePath) {
    const Result<const fs::FolderHandle*> root = Root();
    if (!root) return root.Error();
    return chain_->ParentOf(relativePath, fs::MissingFolders::Fail);
}

Result<EntryInfo> RootEntryLookup::Look(std::string_view relativePath) {
    // Joined without a separator, so the root's text has to bring its own trailing "/".
    shown_.assign(rootText_).append(relativePath);
    const Result<const fs::FolderHandle*> root = Root();
    if (!root) {
        if (IsAbsenceError(root.Error().Code)) return EntryInfo{};
        return OsError{root.Error().Code, "lstat", shown_};
    }
    const std::string_view name = fs::LastNameOf(relativePath);
    if (name.empty()) return fs::LookAtFolder(*root.Value(), shown_);
    const Result<const fs::FolderHandle*> parent = chain_->ParentOf(relativePath, fs::MissingFolders::Fail);
    if (!parent) {
        if (MeansMissing(parent.Error().Code)) return EntryInfo{};
        return OsError{parent.Error().Code, "lstat", shown_};
    }
    return fs::LookAt(*parent.Value(), name, shown_);
}

}  // namespace vantro::engine::plan
