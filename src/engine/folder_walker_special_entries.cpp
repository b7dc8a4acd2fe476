// The walk's notes on entries it leaves out because they are no file, link or folder: the walk may
// run on a thread of its own, so it keeps them for its caller to warn about.
#include <iterator>

#include "engine/entry_names.h"
#include "engine/folder_walker.h"

namespace vantro {

void FolderWalker::NoteSpecialEntry(std::string_view folderPath, std::string_view name, unsigned char direntType) {
    // One the filters would leave out anyway is none of the user's business.
    if (!PassesAcceptanceTest(name, filter_)) return;
    SkippedSpecialEntry entry;
    entry.Path.assign(folderPath);
    if (entry.Path.empty() || entry.Path.back() != '/') entry.Path.push_back('/');
    entry.Path.append(name);
    entry.Kind = SpecialEntryKind(direntType);
    skippedSpecials_.push_back(std::move(entry));
}

void FolderWalker::MoveSkippedSpecialEntriesOut(std::vector<SkippedSpecialEntry>& out) {
    out.insert(out.end(), std::make_move_iterator(skippedSpecials_.begin()),
               std::make_move_iterator(skippedSpecials_.end()));
    skippedSpecials_.clear();
}

}  // namespace vantro
