/*
 * Moves values between a ProgramModel and a ProfileStore by walking a table of fields. VisitField
 * hands over the bound member with its real type, which, together with the encoding, picks the
 * store call. WriteFields appends entries without removing old ones and a lookup takes the first
 * match, so a rewrite needs a cleared store.
 */
#include "store/option_fields.h"

#include "store/store_lists.h"

namespace vantro::store {

void ReadFields(std::span<const OptionField> fields, ProgramModel& model, ProfileStore& store, StoredFile file) {
    for (const OptionField& field : fields) {
        const std::int32_t absent = AbsentValue(field, file);
        VisitField(model, field, [&](auto& value) {
            using Value = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, bool>) {
                // GetBool gives 1 for a stored 1 and 0 for another number such as 2; a Checked
                // field keeps its number until CheckedFromState maps it.
                value = field.Encoding == FieldEncoding::Checked
                            ? CheckedFromState(store.GetInt(field.Key, absent))
                            : FlagFromValue(store.GetBool(field.Key, static_cast<std::uint8_t>(absent)));
            } else if constexpr (std::is_same_v<Value, int>) {
                const std::int32_t stored = store.GetInt(field.Key, absent);
                value = field.Encoding == FieldEncoding::Combo ? ComboSelection(stored, field.Count) : stored;
            } else {
                // An empty stored text counts as missing, so it gives TextDefault too.
                value = store.GetString(field.Key, field.TextDefault);
            }
        });
    }
}

void WriteFields(std::span<const OptionField> fields, const ProgramModel& model, ProfileStore& store) {
    for (const OptionField& field : fields) {
        VisitField(model, field, [&](const auto& value) {
            using Value = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, bool>)
                store.SetInt(field.Key,
                             field.Encoding == FieldEncoding::Checked ? StateFromChecked(value) : ValueFromFlag(value));
            else if constexpr (std::is_same_v<Value, int>)
                store.SetInt(field.Key, value);
            else
                store.SetString(field.Key, value);
        });
    }
}

}  // namespace vantro::store
