// The window's one conversion between the core's UTF-8 bytes and Qt's strings: what a folder box
// hands back to the core is what the core gave it, and bytes that are not UTF-8 show as U+FFFD
// instead of cutting the text short.
#include <QTest>

#include <string>

#include "window/qt_text.h"
#include "window/window_test_registry.h"

namespace vantro::testing {

using namespace std::string_literals;

class QtTextTest final : public QObject {
    Q_OBJECT

private slots:
    void ValidTextGoesThereAndBackUnchanged() {
        const std::string cases[] = {
            ""s,
            "/data/plain/"s,
            "/Daten/Gr\xC3\xBC\xC3\x9F"
            "e/"s,                          // two-byte letters
            "/\xE6\x97\xA5\xE6\x9C\xAC/"s,  // three-byte letters
            "/\xF0\x9F\x93\x81 folder/"s,   // a letter outside the basic plane
            "before\0after"s,               // the length counts, not the first NUL
        };
        for (const std::string& text : cases) {
            const QString shown = window::FromUtf8(text);
            QCOMPARE(window::ToUtf8(shown), text);
        }
        QCOMPARE(window::FromUtf8("/Daten/Gr\xC3\xBC\xC3\x9F"
                                  "e/"),
                 QStringLiteral(u"/Daten/Gr\u00FC\u00DFe/"));
        QCOMPARE(window::FromUtf8("before\0after"s).size(), 12);
    }

    void BytesThatAreNotUtf8BecomeReplacementCharacters() {
        struct Case {
            std::string Bytes;
            QString Shown;
            std::string Back;  // what a control hands back to the core
        };
        const Case cases[] = {
            {"/Gr\xFC\xDF/"s, QStringLiteral(u"/Gr\uFFFD\uFFFD/"), "/Gr\xEF\xBF\xBD\xEF\xBF\xBD/"s},
            {"/cut\xC3"s, QStringLiteral(u"/cut\uFFFD"), "/cut\xEF\xBF\xBD"s},
            {"/\xFF/"s, QStringLiteral(u"/\uFFFD/"), "/\xEF\xBF\xBD/"s},
        };
        for (const Case& item : cases) {
            QCOMPARE(window::FromUtf8(item.Bytes), item.Shown);
            QCOMPARE(window::ToUtf8(window::FromUtf8(item.Bytes)), item.Back);
        }
    }
};

}  // namespace vantro::testing

VANTRO_WINDOW_TEST(vantro::testing::QtTextTest, "qt_text_test")
#include "qt_text_test.moc"
