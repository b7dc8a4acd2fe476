#pragma once

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/option_fields.h"
#include "store/profile_store.h"
#include "support/layer_names.h"

namespace vantro::testing {

// A field's value as the file spells it: 0/1, a decimal or the text itself.
inline std::string FieldValueText(const ProgramModel& model, const OptionField& field) {
    return VisitField(model, field, [](const auto& value) -> std::string {
        using Value = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, std::string>)
            return value;
        else
            return fmt::format("{}", static_cast<int>(value));
    });
}

// A value that a missing key can never give, so a key the reader overlooks shows.
inline void SetUnlikeAbsent(ProgramModel& model, const OptionField& field) {
    const std::int32_t absent = AbsentValue(field, StoredFile::Existing);
    VisitField(model, field, [&](auto& value) {
        using Value = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, bool>)
            value = absent == 0;
        else if constexpr (std::is_same_v<Value, int>)
            value = field.Encoding == FieldEncoding::Combo ? (absent + 1) % field.Count : absent + 1234;
        else
            value = fmt::format("/{}/value/", field.Key);
    });
}

// A value other than SetUnlikeAbsent's, so a reader that leaves the field alone shows too.
inline void SetStale(ProgramModel& model, const OptionField& field) {
    VisitField(model, field, [&](auto& value) {
        using Value = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, bool>)
            value = AbsentValue(field, StoredFile::Existing) != 0;
        else if constexpr (std::is_same_v<Value, int>)
            value = kNoSelection;
        else
            value = "stale";
    });
}

using ModelWriter = std::function<void(const ProgramModel&, ProfileStore&)>;
using ModelReader = std::function<void(ProgramModel&, ProfileStore&)>;

// For each field of the table in turn: a model holding an unusual value in that field alone is
// written, the field's entry is checked in the text, and a model holding a different value there is
// read from that text; every field of the table must then equal the written model's.
inline void ExpectEveryFieldReadBack(std::span<const OptionField> fields, const ModelWriter& write,
                                     const ModelReader& read) {
    for (const OptionField& changed : fields) {
        SCOPED_TRACE(changed.Key);
        ProgramModel written;
        SetUnlikeAbsent(written, changed);
        ProfileStore out(ProfileMode::Wrapped);
        write(written, out);
        EXPECT_THAT(out.Body(), ::testing::HasSubstr(fmt::format("  <{0}>{1}</{0}>\r\n", changed.Key,
                                                                 FieldValueText(written, changed))));

        ProfileStore in(ProfileMode::Wrapped);
        ASSERT_TRUE(in.Parse(out.Compose()));
        ProgramModel read_back;
        SetStale(read_back, changed);
        read(read_back, in);
        for (const OptionField& field : fields)
            EXPECT_EQ(FieldValueText(read_back, field), FieldValueText(written, field)) << field.Key;
    }
}

// The keys of a document's entry lines ("  <Key>value</Key>"), in order.
inline std::vector<std::string> DocumentKeys(std::string_view document) {
    std::vector<std::string> keys;
    for (std::size_t at = document.find("\r\n  <"); at != std::string_view::npos;
         at = document.find("\r\n  <", at + 1)) {
        const std::size_t start = at + 5;
        keys.emplace_back(document.substr(start, document.find('>', start) - start));
    }
    return keys;
}

// Every field's key comes exactly once in the document, in table order, and the fields of one
// group stand on consecutive lines.
inline void ExpectTableOrderIsTheDocumentOrder(std::span<const OptionField> fields, std::string_view document) {
    const std::vector<std::string> keys = DocumentKeys(document);
    std::vector<std::size_t> positions;
    for (const OptionField& field : fields) {
        const auto found = std::ranges::find(keys, field.Key);
        ASSERT_NE(found, keys.end()) << field.Key;
        ASSERT_EQ(std::ranges::count(keys, field.Key), 1) << field.Key;
        positions.push_back(static_cast<std::size_t>(found - keys.begin()));
    }
    for (std::size_t i = 1; i < fields.size(); ++i) {
        EXPECT_LT(positions[i - 1], positions[i]) << fields[i - 1].Key << " before " << fields[i].Key;
        if (fields[i - 1].Group == fields[i].Group) {
            EXPECT_EQ(positions[i - 1] + 1, positions[i]) << fields[i - 1].Key << " right before " << fields[i].Key;
        }
    }
}

}  // namespace vantro::testing
