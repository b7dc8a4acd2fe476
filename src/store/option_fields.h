#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/option_table.h"
#include "store/profile_store.h"
#include "store/program_model.h"

namespace vantro::store {

// Where in the model a field lives. A SyncSettings member is reached through ProgramModel::Settings.
using FieldMember = std::variant<bool SyncSettings::*, int SyncSettings::*, std::string SyncSettings::*,
                                 bool ProgramModel::*, std::string ProgramModel::*, int ProgramModel::*>;

// Runs of fields that a file keeps together; a writer may put other keys between two runs.
// Closing: the keys written after everything else, the newest last.
enum class FieldGroup : std::uint8_t { Folders, Filters, Options, Closing };

// One key of a file bound to one model value. Both the reader and the writer of a file walk its
// table, so a key can no longer be written by one and forgotten by the other.
struct OptionField {
    std::string_view Key;
    FieldMember Member;
    FieldEncoding Encoding;
    FieldGroup Group = FieldGroup::Options;
    // What a missing key reads as; Text fields use TextDefault.
    std::int32_t Default = 0;
    std::string_view TextDefault = {};
    // Combo only: the number of entries.
    int Count = 0;
    // A file that exists but predates the key reads it as this instead of Default, so an upgrade
    // keeps the behaviour the old file was written under.
    std::optional<std::int32_t> OlderFileDefault = std::nullopt;
};

// A job option's field in one kind of file, made from its entry in kOptionTable: key, encoding and
// default are the table's, the group says where the file's writer puts it.
template <typename Value>
[[nodiscard]] constexpr OptionField TableField(Value SyncSettings::*member, StoredKey OptionEntry::*file,
                                               FieldGroup group = FieldGroup::Options) {
    const OptionEntry& option = OptionOf(member);
    const StoredKey& stored = option.*file;
    return OptionField{.Key = stored.Key,
                       .Member = member,
                       .Encoding = stored.Encoding,
                       .Group = group,
                       .Default = stored.Default.value_or(option.Default),
                       .TextDefault = option.TextDefault,
                       .Count = option.Choices,
                       .OlderFileDefault = stored.OlderFileDefault};
}

// Every option the table keeps in a kind of file as a single key has its field in the file's
// table, and the file's table names no option key the table lacks.
[[nodiscard]] constexpr bool CoversOptionTable(std::span<const OptionField> fields, StoredKey OptionEntry::*file) {
    std::size_t fromTable = 0;
    for (const OptionEntry& option : kOptionTable) {
        const StoredKey& stored = option.*file;
        if (stored.Key.empty() || stored.Encoding == FieldEncoding::List) continue;
        ++fromTable;
        if (std::ranges::find(fields, stored.Key, &OptionField::Key) == fields.end()) return false;
    }
    std::size_t ofSettings = 0;
    for (const OptionField& field : fields)
        if (std::holds_alternative<bool SyncSettings::*>(field.Member) ||
            std::holds_alternative<int SyncSettings::*>(field.Member) ||
            std::holds_alternative<std::string SyncSettings::*>(field.Member))
            ++ofSettings;
    return fromTable == ofSettings;
}

// Whether a file is there to have been written by an older version.
enum class StoredFile : std::uint8_t { None, Existing };

template <typename Pointer>
struct MemberOwner;
template <typename Value, typename Owner>
struct MemberOwner<Value Owner::*> {
    using Type = Owner;
};

// Calls visit with a reference to the field's value in the model.
template <typename Model, typename Visit>
requires std::is_same_v<std::remove_const_t<Model>, ProgramModel>
decltype(auto) VisitField(Model& model, const OptionField& field, Visit&& visit) {
    return std::visit(
        [&](auto member) -> decltype(auto) {
            if constexpr (std::is_same_v<typename MemberOwner<decltype(member)>::Type, SyncSettings>)
                return visit(model.Settings.*member);
            else
                return visit(model.*member);
        },
        field.Member);
}

// The value a missing key gives in a file of the given kind.
[[nodiscard]] constexpr std::int32_t AbsentValue(const OptionField& field, StoredFile file) {
    return file == StoredFile::Existing && field.OlderFileDefault ? *field.OlderFileDefault : field.Default;
}

// The encoding fits the member's type and a combo has entries, its default among them.
[[nodiscard]] constexpr bool IsConsistent(const OptionField& field) {
    switch (field.Encoding) {
        case FieldEncoding::Flag:
        case FieldEncoding::Checked:
            return (std::holds_alternative<bool SyncSettings::*>(field.Member) ||
                    std::holds_alternative<bool ProgramModel::*>(field.Member)) &&
                   (field.Default == 0 || field.Default == 1) &&
                   (!field.OlderFileDefault || *field.OlderFileDefault == 0 || *field.OlderFileDefault == 1);
        case FieldEncoding::Number:
            return std::holds_alternative<int SyncSettings::*>(field.Member) ||
                   std::holds_alternative<int ProgramModel::*>(field.Member);
        case FieldEncoding::Combo:
            return std::holds_alternative<int SyncSettings::*>(field.Member) && field.Count > 0 && field.Default >= 0 &&
                   field.Default < field.Count;
        case FieldEncoding::Text:
            return std::holds_alternative<std::string SyncSettings::*>(field.Member) ||
                   std::holds_alternative<std::string ProgramModel::*>(field.Member);
        case FieldEncoding::List:  // numbered keys, read and written beside the table
            return false;
    }
    return false;
}

// Every field fits its member, no key comes twice, and each group is one unbroken run.
[[nodiscard]] constexpr bool IsWellFormedTable(std::span<const OptionField> fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!IsConsistent(fields[i])) return false;
        for (std::size_t j = i + 1; j < fields.size(); ++j) {
            if (fields[j].Key == fields[i].Key) return false;
            if (fields[j].Group == fields[i].Group && fields[j - 1].Group != fields[i].Group) return false;
        }
    }
    return true;
}

// The unbroken run of a group's fields within a table; empty when the group has none.
[[nodiscard]] constexpr std::span<const OptionField> GroupFields(std::span<const OptionField> fields,
                                                                 FieldGroup group) {
    const auto first = std::ranges::find(fields, group, &OptionField::Group);
    const auto last = std::find_if(first, fields.end(), [&](const OptionField& f) { return f.Group != group; });
    return {first, last};
}

void ReadFields(std::span<const OptionField> fields, ProgramModel& model, ProfileStore& store, StoredFile file);
// In table order, one entry per field.
void WriteFields(std::span<const OptionField> fields, const ProgramModel& model, ProfileStore& store);

}  // namespace vantro::store
