/*
 * Checks a store of key and value texts that is written either as a wrapped document with
 * declaration and root tag or as plain Key="value" lines. Setters append to a body, Compose turns
 * it into the document, and Parse, ReadFrom and Load bring one back. Lookups search that body as
 * text and share one search position, which GetNext continues from. Values are not escaped, so
 * several tests fix which ones are cut and which ones CheckValue and SaveExact refuse. The file
 * tests use a temporary folder and check that a failed save leaves the previous file and no extra
 * ones.
 */
#include "store/profile_store.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace vantro::store {
namespace {

using ::testing::ElementsAre;
using testing::ReadWholeFile;
using testing::TempFolder;

// This is the line that Compose writes. Parse is less strict, as the cases that begin with a bare
// <?xml?> show.
constexpr std::string_view kDeclarationLine = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

// Directory iteration has no defined order, so the names are sorted for comparison. The save tests
// use the list to show that no temporary file stays behind.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ProfileStoreFormat, WorkedExamplesComeOutByteForByte) {
    ProfileStore wrapped(ProfileMode::Wrapped);
    wrapped.SetString("Name", "*");
    wrapped.SetInt("DateMode", 3);
    EXPECT_EQ(wrapped.Compose(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<InitFile>\r\n"
              "  <Name>*</Name>\r\n"
              "  <DateMode>3</DateMode>\r\n"
              "</InitFile>\r\n");

    ProfileStore plain(ProfileMode::Plain);
    plain.SetString("UseExeFilePath", "1");
    EXPECT_EQ(plain.Compose(), "UseExeFilePath=\"1\"\r\n");
}

TEST(ProfileStoreFormat, EmptyStoresAndRootNames) {
    ProfileStore wrapped(ProfileMode::Wrapped);
    EXPECT_EQ(wrapped.Compose(), std::string(kDeclarationLine) + "<InitFile>\r\n</InitFile>\r\n");
    wrapped.SetRoot("Tasks");
    wrapped.SetBool("On", 1);
    EXPECT_EQ(wrapped.Compose(), std::string(kDeclarationLine) + "<Tasks>\r\n  <On>1</On>\r\n</Tasks>\r\n");
    EXPECT_EQ(wrapped.Root(), "Tasks");

    ProfileStore plain(ProfileMode::Plain);
    // The plain form has no root tag, so setting a root is ignored and the default name remains.
    plain.SetRoot("Tasks");
    EXPECT_EQ(plain.Compose(), "");
    EXPECT_EQ(plain.Root(), "InitFile");
}

TEST(ProfileStoreFormat, NumbersAreWrittenInDecimal) {
    ProfileStore store(ProfileMode::Plain);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    store.SetInt("A", -2147483647 - 1);
    store.SetInt("B", 2147483647);
    store.SetBool("C", 0);
    // SetBool writes the number it gets and does not reduce it to 1. GetBool would read this 200
    // as false.
    store.SetBool("D", 200);
    EXPECT_EQ(store.Compose(), "A=\"-2147483648\"\r\nB=\"2147483647\"\r\nC=\"0\"\r\nD=\"200\"\r\n");
}

TEST(ProfileStoreFormat, ClearEmptiesTheBodyAndRestartsTheSearch) {
    ProfileStore store(ProfileMode::Wrapped);
    store.SetString("K", "a");
    // A second SetString with the same key appends another entry instead of replacing the first,
    // and GetString finds the earlier one.
    store.SetString("K", "b");
    EXPECT_EQ(store.GetString("K", ""), "a");
    // Clear has to reset the search position too. The new entry is as long as the old first one,
    // so a position left behind that one would make GetNext miss "c".
    store.Clear();
    EXPECT_EQ(store.Body(), "");
    store.SetString("K", "c");
    EXPECT_EQ(store.GetNext("K"), "c");
}

TEST(ProfileStoreValues, SpecialBytesSurviveAWriteAndARead) {
    // These values survive because reading Key ends only at its own closing tag; other tags, line
    // breaks and invalid UTF-8 are ordinary bytes.
    const std::string values[] = {
        "a<b>c",    "&amp; & \"quoted\"", "line one\r\nline two\n", "  padded  ", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80",
        "</Other>", "\xFF\xFE not UTF-8"};
    for (const std::string& value : values) {
        ProfileStore writer(ProfileMode::Wrapped);
        writer.SetString("Key", value);
        ProfileStore reader(ProfileMode::Wrapped);
        ASSERT_TRUE(reader.Parse(writer.Compose())) << value;
        EXPECT_EQ(reader.GetString("Key", "default"), value);
    }
    // Plain keeps everything but the double quote.
    ProfileStore writer(ProfileMode::Plain);
    writer.SetString("Key", "a<b>&\r\nc");
    ProfileStore reader(ProfileMode::Plain);
    ASSERT_TRUE(reader.Parse(writer.Compose()));
    EXPECT_EQ(reader.GetString("Key", ""), "a<b>&\r\nc");
}

TEST(ProfileStoreValues, NoEscapingMeansSomeValuesAreCut) {
    struct Case {
        ProfileMode Mode;
        std::string Value;
        std::string Expected;
    };
    // A value ends at the first closing marker: the closing tag of its own key in the wrapped
    // form, a double quote in the plain form.
    const Case cases[] = {
        {ProfileMode::Wrapped, "before</Key>after", "before"},
        {ProfileMode::Plain, "say \"hi\"", "say "},
    };
    for (const Case& c : cases) {
        ProfileStore writer(c.Mode);
        writer.SetString("Key", c.Value);
        ProfileStore reader(c.Mode);
        ASSERT_TRUE(reader.Parse(writer.Compose()));
        EXPECT_EQ(reader.GetString("Key", "default"), c.Expected) << c.Value;
    }

    // The root end tag inside a value ends the body: what follows is lost.
    ProfileStore writer(ProfileMode::Wrapped);
    // The first root end tag closes the body, here in the middle of First. That leaves First
    // without its closing tag and drops Second completely.
    writer.SetString("First", "x</InitFile>y");
    writer.SetString("Second", "lost");
    ProfileStore reader(ProfileMode::Wrapped);
    ASSERT_TRUE(reader.Parse(writer.Compose()));
    EXPECT_EQ(reader.Body(), "  <First>x");
    EXPECT_EQ(reader.GetString("Second", "default"), "default");
}

// What CheckValue lets through reads back as itself wherever it stands among other entries, lists
// included; what it refuses holds a marker the reader may take for its own.
TEST(ProfileStoreValues, ValuesThatWouldNotReadBackAreFound) {
    struct Case {
        ProfileMode Mode;
        std::string Value;
        UnkeptValue Why;
        // Names the part of the value that caused the refusal. It stays empty for kept values and
        // for a zero byte.
        std::string_view Marker = {};
    };
    // A wrapped value is refused when it holds something shaped like a tag with a key name, even
    // if that key is not in use: "a<b>c" could be taken for an entry b. Spaces, a slash inside or
    // an empty name do not make a tag. In the plain form "Second=" is refused because writing it
    // gives First="Second=", where a search for Second finds its opening marker. Strings with a
    // zero byte need an explicit length, as the literal would otherwise end there.
    const Case cases[] = {
        {ProfileMode::Wrapped, "/home/me/Photos/", UnkeptValue::None},
        {ProfileMode::Wrapped, "line one\r\nline two\n", UnkeptValue::None},
        {ProfileMode::Wrapped, "  padded  ", UnkeptValue::None},
        {ProfileMode::Wrapped, "&amp; \"quoted\" =", UnkeptValue::None},
        {ProfileMode::Wrapped, "a < b > c", UnkeptValue::None},
        {ProfileMode::Wrapped, "<>", UnkeptValue::None},
        {ProfileMode::Wrapped, "</>", UnkeptValue::None},
        {ProfileMode::Wrapped, "a<b/c>", UnkeptValue::None},
        {ProfileMode::Wrapped, "x<", UnkeptValue::None},
        {ProfileMode::Wrapped, "</Second", UnkeptValue::None},
        {ProfileMode::Wrapped, "Second>", UnkeptValue::None},
        {ProfileMode::Wrapped, "\xFF\xFE not UTF-8 \xC3\xA9", UnkeptValue::None},
        {ProfileMode::Wrapped, "/p/<VTRT_SLAVE>/x/</VTRT_SLAVE>", UnkeptValue::Marker, "<VTRT_SLAVE>"},
        {ProfileMode::Wrapped, "before</First>after", UnkeptValue::Marker, "</First>"},
        {ProfileMode::Wrapped, "x</InitFile>y", UnkeptValue::Marker, "</InitFile>"},
        {ProfileMode::Wrapped, "a<<Second>", UnkeptValue::Marker, "<Second>"},
        {ProfileMode::Wrapped, "a<b>c", UnkeptValue::Marker, "<b>"},
        {ProfileMode::Wrapped, "<Item3>", UnkeptValue::Marker, "<Item3>"},
        {ProfileMode::Wrapped, std::string("a\0b", 3), UnkeptValue::ZeroByte},
        {ProfileMode::Plain, "a<b>&\r\nc", UnkeptValue::None},
        {ProfileMode::Plain, "a = b", UnkeptValue::None},
        {ProfileMode::Plain, "say \"hi\"", UnkeptValue::Marker, "\""},
        {ProfileMode::Plain, "Second=", UnkeptValue::Marker, "=\""},
        {ProfileMode::Plain, std::string("\0", 1), UnkeptValue::ZeroByte},
    };
    for (const Case& c : cases) {
        const ValueCheck check = CheckValue(c.Value, c.Mode);
        EXPECT_EQ(check.Why, c.Why) << c.Value;
        EXPECT_EQ(check.Marker, c.Marker) << c.Value;
        // Refused values stop here; the round trip below is promised only for accepted ones.
        if (c.Why != UnkeptValue::None) continue;
        ProfileStore writer(c.Mode);
        writer.SetString("First", c.Value);
        // Stands behind the tested value, so a value that passes for this entry or swallows it
        // shows up as a wrong "second".
        writer.SetString("Second", "second");
        writer.SetListItem("Item", "one");
        // As the second list item, the value also has to be found by GetNext, which starts in the
        // middle of the body.
        writer.SetListItem("Item", c.Value);
        writer.SetString("Last", c.Value);
        EXPECT_FALSE(writer.Unkept()) << c.Value;
        ProfileStore reader(c.Mode);
        ASSERT_TRUE(reader.Parse(writer.Compose())) << c.Value;
        EXPECT_EQ(reader.GetString("First", "default"), c.Value);
        EXPECT_EQ(reader.GetString("Second", "default"), "second") << c.Value;
        EXPECT_EQ(reader.GetString("Last", "default"), c.Value);
        if (c.Mode == ProfileMode::Wrapped) {
            EXPECT_EQ(reader.GetString("Item", ""), "one") << c.Value;
            EXPECT_EQ(reader.GetNext("Item"), c.Value);
            EXPECT_EQ(reader.GetNext("Item"), "") << c.Value;
        }
    }
}

TEST(ProfileStoreLookup, PlainKeyMatchesTheTailOfALongerKey) {
    ProfileStore store(ProfileMode::Plain);
    ASSERT_TRUE(store.Parse("LanguageName=\"Deutsch\"\r\nName=\"Mine\"\r\n"));
    // The plain search looks for Name=" without checking what stands before it, so it hits the end
    // of LanguageName=" first. In the wrapped form the opening bracket of <Name> rules this out.
    EXPECT_EQ(store.GetString("Name", ""), "Deutsch");
    ProfileStore wrapped(ProfileMode::Wrapped);
    ASSERT_TRUE(wrapped.Parse("<?xml?><R>  <LanguageName>x</LanguageName>  <Name>y</Name></R>"));
    EXPECT_EQ(wrapped.GetString("Name", ""), "y");
}

TEST(ProfileStoreLookup, MissingOrUnclosedEntriesGiveTheDefault) {
    ProfileStore store(ProfileMode::Wrapped);
    ASSERT_TRUE(store.Parse("<?xml?>\r\n<InitFile>\r\n  <Open>no end\r\n</InitFile>\r\n"));
    // An entry that is opened but not closed counts as missing, so the default is returned and not
    // the rest of the body.
    EXPECT_EQ(store.GetString("Open", "d"), "d");
    EXPECT_EQ(store.GetString("Absent", "d"), "d");
    EXPECT_EQ(store.GetInt("Absent", -7), -7);
    EXPECT_EQ(store.GetBool("Absent", 1), 1);

    ProfileStore plain(ProfileMode::Plain);
    ASSERT_TRUE(plain.Parse("Key=\"never closed"));
    EXPECT_EQ(plain.GetString("Key", "d"), "d");
}

TEST(ProfileStoreLookup, ValuesAreNotTrimmed) {
    ProfileStore store(ProfileMode::Wrapped);
    ASSERT_TRUE(store.Parse("<?xml?><InitFile><K>\r\n spaced \r\n</K></InitFile>"));
    EXPECT_EQ(store.GetString("K", ""), "\r\n spaced \r\n");
}

TEST(ProfileStoreLists, ReadInOrderUntilTheFirstEmptyItem) {
    ProfileStore store(ProfileMode::Wrapped);
    // The empty item is stored like the others, but the loop below cannot tell it from the end of
    // the list, so the item behind the gap is not reached.
    for (const char* item : {"one", "two", "three", "", "after the gap"}) store.SetString("Item", item);
    store.SetString("Other", "x");

    std::vector<std::string> items;
    for (std::string item = store.GetString("Item", ""); !item.empty(); item = store.GetNext("Item"))
        items.push_back(item);
    EXPECT_THAT(items, ElementsAre("one", "two", "three"));
}

// The body holds a1, b1, a2, b2 in this order. The position is shared by the keys: after b1 the
// next A is a2, and the next B after that is b2.
TEST(ProfileStoreLists, GetNextContinuesFromTheLastMatchOfAnyKey) {
    ProfileStore store(ProfileMode::Plain);
    store.SetString("A", "a1");
    store.SetString("B", "b1");
    store.SetString("A", "a2");
    store.SetString("B", "b2");

    EXPECT_EQ(store.GetNext("A"), "a1");  // a fresh store searches from the start
    EXPECT_EQ(store.GetString("B", ""), "b1");
    EXPECT_EQ(store.GetNext("A"), "a2");
    EXPECT_EQ(store.GetNext("A"), "");
    EXPECT_EQ(store.GetNext("B"), "b2");  // a failed lookup left the position where it was
    // Every typed getter searches from the start and moves the position too.
    EXPECT_EQ(store.GetInt("A", 0), 0);
    // GetInt found a1 from the start, read it as 0 for lack of digits and left the position behind
    // it, so the next B is b1 again.
    EXPECT_EQ(store.GetNext("B"), "b1");
}

// GetNext must go on from the position it has. Starting again from the beginning for each row
// would mean stepping over roughly 500 billion entries in total.
TEST(ProfileStoreLists, AMillionEntriesAreReadInOnePass) {
    constexpr int kCount = 1'000'000;
    ProfileStore writer(ProfileMode::Wrapped);
    for (int index = 0; index < kCount; ++index) writer.SetInt("Row", index);
    ProfileStore reader(ProfileMode::Wrapped);
    ASSERT_TRUE(reader.Parse(writer.Compose()));

    int count = 0;
    bool inOrder = true;
    for (std::string row = reader.GetString("Row", ""); !row.empty(); row = reader.GetNext("Row")) {
        // Collected in one flag and checked after the loop, so a wrong order gives one failure
        // instead of up to a million.
        inOrder = inOrder && DecimalValue(row) == count;
        ++count;
    }
    EXPECT_EQ(count, kCount);
    EXPECT_TRUE(inOrder);
}

TEST(ProfileStoreTypedGetters, IntegersReadAsTheStandardConversion) {
    struct Case {
        const char* Stored;
        std::int32_t Expected;
    };
    // Leading white space and one sign are accepted, then digits up to the first other character.
    // Without digits the result is 0, so "0x1F" stops after its first 0. Values out of range stop
    // at the 32-bit limits: 2147483648 gives 2147483647.
    const Case cases[] = {
        {"42", 42},
        {"-17", -17},
        {"+5", 5},
        {" \t\n12", 12},
        {"12abc", 12},
        {"abc", 0},
        {"-", 0},
        {" ", 0},
        {"0x1F", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", std::numeric_limits<std::int32_t>::min()},
        {"99999999999999999999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999999999999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        ProfileStore store(ProfileMode::Wrapped);
        store.SetString("N", c.Stored);
        // The default of -99 must not appear here, because a stored text without digits counts as
        // 0 and not as missing.
        EXPECT_EQ(store.GetInt("N", -99), c.Expected) << c.Stored;
        EXPECT_EQ(DecimalValue(c.Stored), c.Expected) << c.Stored;
    }
    ProfileStore empty(ProfileMode::Wrapped);
    empty.SetString("N", "");
    // An empty stored value is treated like a missing key and gives the default.
    EXPECT_EQ(empty.GetInt("N", -99), -99);
}

TEST(ProfileStoreTypedGetters, BooleansAreTrueOnlyForTheNumberOne) {
    struct Case {
        const char* Stored;
        std::uint8_t Default;
        std::uint8_t Expected;
    };
    // The text is first read as a number and then compared with 1, so "01", " 1" and "1x" are true
    // while "yes" and "true" read as 0. The 257 catches a cut to eight bits before the comparison,
    // which would turn it into 1. Defaults are the opposite of the expected result, except for the
    // empty text, where the default itself is expected.
    const Case cases[] = {
        {"1", 0, 1},   {"01", 0, 1},   {" 1", 0, 1}, {"1x", 0, 1}, {"0", 1, 0},   {"2", 1, 0},
        {"yes", 1, 0}, {"true", 1, 0}, {"", 1, 1},   {"", 0, 0},   {"257", 1, 0}, {"-1", 1, 0},
    };
    for (const Case& c : cases) {
        ProfileStore store(ProfileMode::Plain);
        store.SetString("B", c.Stored);
        EXPECT_EQ(store.GetBool("B", c.Default), c.Expected) << '"' << c.Stored << '"';
    }
}

TEST(ProfileStoreParse, WrappedDocuments) {
    struct Case {
        const char* Name;
        std::string Text;
        bool Loads;
        std::string Root;
        std::string Body;
    };
    // One line break directly after the root start tag is dropped, so "\r\n\r\n<A>" leaves
    // "\r\n<A>" in the body. The body ends at the first matching root end tag and later bytes are
    // ignored. The whole text between the brackets is the root name, so a tag with attributes
    // needs an end tag with the same text and fails without it, yet the name read stays set.
    const Case cases[] = {
        {"crlf", std::string(kDeclarationLine) + "<InitFile>\r\n  <A>1</A>\r\n</InitFile>\r\n", true, "InitFile",
         "  <A>1</A>\r\n"},
        {"other root", "<?xml version=\"1.0\"?>\r\n<Tasks>\r\n  <A>1</A>\r\n</Tasks>\r\n", true, "Tasks",
         "  <A>1</A>\r\n"},
        {"lf only", "<?xml?>\n<InitFile>\n  <A>1</A>\n</InitFile>\n", true, "InitFile", "  <A>1</A>\n"},
        {"cr only", "<?xml?>\r<InitFile>\r<A>1</A>\r</InitFile>", true, "InitFile", "<A>1</A>\r"},
        {"one line", "<?xml?><InitFile><A>1</A></InitFile>", true, "InitFile", "<A>1</A>"},
        {"byte-order mark", "\xEF\xBB\xBF<?xml?>\r\n<InitFile>\r\n<A>1</A></InitFile>", true, "InitFile", "<A>1</A>"},
        {"trailing bytes", "<?xml?><InitFile>\r\n\r\n<A>1</A></InitFile>junk<A>2</A>", true, "InitFile",
         "\r\n<A>1</A>"},
        {"empty root", "<?xml?><></>", true, "", ""},
        {"no declaration", "<InitFile>\r\n  <A>1</A>\r\n</InitFile>\r\n", false, "InitFile", ""},
        {"no root start", "<?xml?> plain text", false, "InitFile", ""},
        {"unclosed root start", "<?xml?><InitFile", false, "InitFile", ""},
        {"attributes", "<?xml?>\r\n<InitFile a=\"1\">\r\n  <A>1</A>\r\n</InitFile>\r\n", false, "InitFile a=\"1\"", ""},
        {"no root end", "<?xml?>\r\n<InitFile>\r\n  <A>1</A>\r\n", false, "InitFile", ""},
        {"empty", "", false, "InitFile", ""},
    };
    for (const Case& c : cases) {
        ProfileStore store(ProfileMode::Wrapped);
        EXPECT_EQ(store.Parse(c.Text), c.Loads) << c.Name;
        EXPECT_EQ(store.Root(), c.Root) << c.Name;
        EXPECT_EQ(store.Body(), c.Body) << c.Name;
    }
}

TEST(ProfileStoreParse, AFailedParseLeavesTheBodyAsItWas) {
    ProfileStore store(ProfileMode::Wrapped);
    store.SetString("Kept", "yes");
    EXPECT_FALSE(store.Parse("<?xml?><Other>\r\n  <Kept>no</Kept>\r\n"));
    // The root name is taken over before the end tag is looked for, so it changes although the
    // parse fails. The body is replaced only on success.
    EXPECT_EQ(store.Root(), "Other");
    EXPECT_EQ(store.GetString("Kept", ""), "yes");
    EXPECT_FALSE(store.Parse("no declaration"));
    // Without a declaration no root is read, and the name goes back to the default instead of
    // keeping "Other".
    EXPECT_EQ(store.Root(), "InitFile");
    EXPECT_EQ(store.GetString("Kept", ""), "yes");
}

TEST(ProfileStoreParse, PlainTakesTheWholeText) {
    ProfileStore store(ProfileMode::Plain);
    // The plain form has no structure to check, so tags are simply part of the body and an empty
    // text is accepted as well. A is found because its marker may stand anywhere in the text.
    EXPECT_TRUE(store.Parse("<?xml?><InitFile>A=\"1\"</InitFile>"));
    EXPECT_EQ(store.Body(), "<?xml?><InitFile>A=\"1\"</InitFile>");
    EXPECT_EQ(store.GetInt("A", 0), 1);
    EXPECT_TRUE(store.Parse(""));
}

TEST(ProfileStoreRead, StreamsAreReadWholeUpToTheFirstZeroByte) {
    ProfileStore none(ProfileMode::Plain);
    EXPECT_FALSE(none.ReadFrom(nullptr));

    struct Case {
        const char* Name;
        std::string Content;
        ProfileMode Mode;
        bool Loads;
        std::string Body;
    };
    // The lengths include the zero byte: 7 bytes, the zero and 7 more make 15. A wrapped document
    // cut by a zero before its root end fails like one without an end tag.
    const Case cases[] = {
        {"plain", "A=\"1\"\r\n", ProfileMode::Plain, true, "A=\"1\"\r\n"},
        {"zero byte ends the text", std::string("A=\"1\"\r\n\0B=\"2\"\r\n", 15), ProfileMode::Plain, true,
         "A=\"1\"\r\n"},
        {"zero byte first", std::string("\0A=\"1\"", 6), ProfileMode::Plain, true, ""},
        {"zero byte cuts the root end", std::string("<?xml?><InitFile><A>1</A>\0</InitFile>", 37), ProfileMode::Wrapped,
         false, ""},
        {"wrapped", "<?xml?><InitFile><A>1</A></InitFile>", ProfileMode::Wrapped, true, "<A>1</A>"},
    };
    for (const Case& c : cases) {
        // fmemopen takes a writable buffer and reads from it directly, so each case gets its own
        // copy, which must outlive the reading.
        std::string buffer = c.Content;
        std::FILE* file = ::fmemopen(buffer.data(), buffer.size(), "rb");
        ASSERT_NE(file, nullptr);
        ProfileStore store(c.Mode);
        EXPECT_EQ(store.ReadFrom(file), c.Loads) << c.Name;
        EXPECT_EQ(store.Body(), c.Body) << c.Name;
    }
}

class ProfileStoreFiles : public ::testing::Test {
protected:
    TempFolder folder_;
};

TEST_F(ProfileStoreFiles, SaveAndLoadRoundTripInBothModes) {
    for (ProfileMode mode : {ProfileMode::Wrapped, ProfileMode::Plain}) {
        const std::string path = folder_ / (mode == ProfileMode::Wrapped ? "doc.ini" : "plain.ini");
        ProfileStore writer(mode);
        writer.SetString("Master", "/home/ann/Fotos \xC3\xA9t\xC3\xA9/");
        writer.SetInt("Offset", -60);
        writer.SetBool("CheckSize", 1);
        ASSERT_TRUE(writer.Save(path));
        EXPECT_EQ(ReadWholeFile(path), writer.Compose());

        ProfileStore reader(mode);
        ASSERT_TRUE(reader.Load(path));
        EXPECT_EQ(reader.GetString("Master", ""), "/home/ann/Fotos \xC3\xA9t\xC3\xA9/");
        EXPECT_EQ(reader.GetInt("Offset", 0), -60);
        EXPECT_EQ(reader.GetBool("CheckSize", 0), 1);
    }
    // Just the two documents may remain; a temporary file left by a save would appear in this
    // list.
    EXPECT_THAT(NamesIn(folder_.Path()), ElementsAre("doc.ini", "plain.ini"));
}

TEST_F(ProfileStoreFiles, LoadRefusesWhatIsNotADocument) {
    folder_.WriteFile("empty.ini", "");
    folder_.MakeFolder("folder.ini");
    // Opening a pipe for reading normally waits for a writer. There is none here, so a load that
    // simply opened the path would hang instead of failing.
    ASSERT_EQ(::mkfifo((folder_ / "pipe.ini").c_str(), 0600), 0);
    for (const char* name : {"missing.ini", "empty.ini", "folder.ini", "pipe.ini"}) {
        ProfileStore store(ProfileMode::Plain);
        // An empty file is refused by Load even in the plain form, although Parse accepts an empty
        // text.
        EXPECT_FALSE(store.Load(folder_ / name)) << name;
        EXPECT_EQ(store.Body(), "") << name;
    }
}

TEST_F(ProfileStoreFiles, SaveReplacesAnExistingFileAndKeepsItsPermissions) {
    // The old content is much longer than the new document, so writing over it without shortening
    // the file would leave a tail of x.
    const std::string path = folder_.WriteFile("Vantro.ini", std::string(10000, 'x'));
    // Set with chmod because the mode of a newly created file is subject to the umask. A
    // replacement file with default permissions would usually not have 0640.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ProfileStore store(ProfileMode::Wrapped);
    store.SetString("Short", "y");
    ASSERT_TRUE(store.Save(path));
    EXPECT_EQ(ReadWholeFile(path), store.Compose());
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask keeps the permission bits and removes the file type, which st_mode holds as well.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_THAT(NamesIn(folder_.Path()), ElementsAre("Vantro.ini"));
}

TEST_F(ProfileStoreFiles, SaveFailsWithoutTouchingWhatCannotBeReplaced) {
    folder_.MakeFolder("folder.ini");
    ASSERT_EQ(::mkfifo((folder_ / "pipe.ini").c_str(), 0600), 0);
    ProfileStore store(ProfileMode::Plain);
    store.SetString("A", "1");
    // The three targets fail for different reasons: a parent folder that does not exist, a folder,
    // and a pipe. Renaming a new file over the pipe would succeed and destroy it, so the kind of
    // target matters before the replacement.
    EXPECT_FALSE(store.Save(folder_ / "missing/doc.ini"));
    EXPECT_FALSE(store.Save(folder_ / "folder.ini"));
    EXPECT_FALSE(store.Save(folder_ / "pipe.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "folder.ini"));
    EXPECT_TRUE(std::filesystem::is_fifo(folder_ / "pipe.ini"));
    EXPECT_THAT(NamesIn(folder_.Path()), ElementsAre("folder.ini", "pipe.ini"));
}

TEST_F(ProfileStoreFiles, AWriteProtectedDocumentIsNotReplaced) {
    // Root passes the permission check on a file of mode 0444, so the refusal cannot be observed
    // there.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string path = folder_.WriteFile("frozen.ini", "A=\"old\"\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ProfileStore store(ProfileMode::Plain);
    store.SetString("A", "new");
    // Replacing a file by rename needs write permission on the folder alone, which is given here.
    // The save must therefore respect the protection of the file itself.
    EXPECT_FALSE(store.Save(path));
    EXPECT_EQ(ReadWholeFile(path), "A=\"old\"\r\n");
    EXPECT_THAT(NamesIn(folder_.Path()), ElementsAre("frozen.ini"));
}

// A full disk or a size limit during the write must not cost the previous document.
TEST_F(ProfileStoreFiles, AFailedSaveLeavesThePreviousFileIntact) {
    const std::string previous = "A=\"old\"\r\n";
    const std::string path = folder_.WriteFile("doc.ini", previous);

    // The size limit applies to a whole process and an ordinary user cannot raise a lowered hard
    // limit again, so it is set in a child and does not affect later tests.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // SIGXFSZ would kill the child at the limit. When it is ignored, the write fails with an
    // error, and that is the path the save has to handle.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes are far less than the 100'000 characters of the value, so the write fails
        // partway through.
        const struct rlimit limit = {4096, 4096};
        // The child leaves with _exit so that the exit handlers and buffered output inherited from
        // the test program do not run twice.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        ProfileStore store(ProfileMode::Plain);
        store.SetString("A", std::string(100000, 'n'));
        ::_exit(store.Save(path) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The child's code is reversed on purpose: 0 means that the save failed as it should, 1 that
    // it claimed success, and 2 that the limit could not be set.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    EXPECT_EQ(ReadWholeFile(path), previous);
    EXPECT_THAT(NamesIn(folder_.Path()), ElementsAre("doc.ini"));
}

TEST_F(ProfileStoreFiles, SaveThroughALinkKeepsTheLinkAndReplacesItsTarget) {
    folder_.MakeFolder("real");
    folder_.MakeFolder("links");
    const std::string target = folder_.WriteFile("real/Vantro.ini", "old");
    // A chain: an absolute link to a relative link to the real file.
    ASSERT_EQ(::symlink("../real/Vantro.ini", (folder_ / "links/relative.ini").c_str()), 0);
    // The relative link is resolved from the folder it lies in, links, and not from the place of
    // this outer link. Resolving the chain therefore has to change the base folder at each step.
    ASSERT_EQ(::symlink((folder_ / "links/relative.ini").c_str(), (folder_ / "settings.ini").c_str()), 0);

    ProfileStore store(ProfileMode::Wrapped);
    store.SetString("Name", "*");
    ASSERT_TRUE(store.Save(folder_ / "settings.ini"));

    // A rename onto the given path would put a regular file in place of the link, so both links
    // are checked to be links still.
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "settings.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "links/relative.ini"));
    EXPECT_EQ(ReadWholeFile(target), store.Compose());
    // Neither folder may hold a temporary file after the save, wherever it was written.
    EXPECT_THAT(NamesIn(folder_ / "real"), ElementsAre("Vantro.ini"));
    EXPECT_THAT(NamesIn(folder_ / "links"), ElementsAre("relative.ini"));

    ProfileStore reader(ProfileMode::Wrapped);
    ASSERT_TRUE(reader.Load(folder_ / "settings.ini"));
    EXPECT_EQ(reader.GetString("Name", ""), "*");
}

TEST_F(ProfileStoreFiles, SaveThroughADanglingLinkCreatesItsTarget) {
    // The target does not exist yet, so a check that follows the link finds nothing. The save
    // still has to create new.ini beside the link and not replace the link.
    ASSERT_EQ(::symlink("new.ini", (folder_ / "link.ini").c_str()), 0);
    ProfileStore store(ProfileMode::Plain);
    store.SetString("A", "1");
    ASSERT_TRUE(store.Save(folder_ / "link.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.ini"));
    EXPECT_EQ(ReadWholeFile(folder_ / "new.ini"), "A=\"1\"\r\n");
}

TEST_F(ProfileStoreFiles, SaveThroughALinkLoopFails) {
    // Each link points to the other, so following them does not reach a file. The save has to give
    // up instead of looping or replacing one of the links.
    ASSERT_EQ(::symlink("b.ini", (folder_ / "a.ini").c_str()), 0);
    ASSERT_EQ(::symlink("a.ini", (folder_ / "b.ini").c_str()), 0);
    ProfileStore store(ProfileMode::Plain);
    EXPECT_FALSE(store.Save(folder_ / "a.ini"));
    EXPECT_THAT(NamesIn(folder_.Path()), ElementsAre("a.ini", "b.ini"));
}

TEST_F(ProfileStoreFiles, AMultiMegabyteDocumentRoundTrips) {
    constexpr int kCount = 200'000;
    ProfileStore writer(ProfileMode::Wrapped);
    for (int index = 0; index < kCount; ++index) writer.SetString("Row", "some/folder/file-" + std::to_string(index));
    // Makes sure the document really has the intended size: an entry with a six-digit number takes
    // 38 bytes, which gives about 7.5 million in total.
    ASSERT_GT(writer.Compose().size(), 5'000'000u);
    ASSERT_TRUE(writer.Save(folder_ / "content.vtrc"));

    ProfileStore reader(ProfileMode::Wrapped);
    ASSERT_TRUE(reader.Load(folder_ / "content.vtrc"));
    EXPECT_EQ(reader.Body(), writer.Body());
    int count = 0;
    for (std::string row = reader.GetString("Row", ""); !row.empty(); row = reader.GetNext("Row")) ++count;
    EXPECT_EQ(count, kCount);
}

TEST_F(ProfileStoreFiles, SaveExactRefusesTheFirstUnkeptValueAndWritesNothing) {
    const std::string path = folder_ / "doc.xml";
    ProfileStore store(ProfileMode::Wrapped);
    store.SetString("Fine", "ok");
    // An empty list item is refused because a reader would take it for the end of the list.
    store.SetListItem("List", "");
    store.SetString("Tagged", "<Fine>");
    const DocumentSave refused = store.SaveExact(path);
    ASSERT_TRUE(refused.Refused());
    // Tagged would be refused as well, for its tag-like value; the report names the entry that was
    // set first.
    EXPECT_EQ(refused.Refused()->Key, "List");
    EXPECT_EQ(refused.Refused()->Why, UnkeptValue::EmptyItem);
    EXPECT_FALSE(std::filesystem::exists(path));
    // Save writes what it is given, as it always has.
    EXPECT_TRUE(store.Save(path));
    // Clear must also forget the refused entries, or the SaveExact below would still fail.
    store.Clear();
    store.SetString("Fine", "ok");
    EXPECT_TRUE(store.SaveExact(path));
    // A failed write is told with the system's reason.
    const DocumentSave failed = store.SaveExact(folder_ / "no/such/folder/doc.xml");
    EXPECT_FALSE(failed);
    // Tells the two kinds of failure apart: here the values were fine and the writing failed, so
    // there is no refused entry to ask for.
    EXPECT_FALSE(failed.Refused());
    EXPECT_THAT(failed.Message(), ::testing::HasSubstr("No such file or directory"));
}

}  // namespace
}  // namespace vantro::store
