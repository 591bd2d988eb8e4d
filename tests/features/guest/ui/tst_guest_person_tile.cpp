/*
 * Tests the guest tile: the initials taken from a name, the label it picks, the crossed
 * microphone, the speaking border and the look in each appearance row. tilePerson() builds a
 * participant by hand, without a room, and GuestPersonTile shows it; after changing the shared
 * person a test calls refresh() before it looks at the tile again. Changes of the border are
 * awaited, because speakingLevel() moves over time. Language and theme are global state, which
 * init() and looks() set back between them.
 */
#include "core/l10n/l10n.h"
#include "core/platform/media_rooms.h"
#include "core/theme/app_theme.h"
#include "features/guest/ui/guest_person_tile.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"

#include <QHBoxLayout>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// With micMuted the person has no microphone track at all, rather than a muted one. The shared_ptr
// lets a test go on changing the person after a tile has been given it.
std::shared_ptr<RoomParticipant> tilePerson(const QString& identity, const QString& name, bool local,
                                            bool micMuted)
{
    auto person = std::make_shared<RoomParticipant>();
    person->sid = u"PA_"_s + identity;
    person->identity = identity;
    person->name = name;
    person->isLocal = local;
    if (!micMuted) {
        auto mic = std::make_shared<TrackPublication>();
        mic->kind = u"audio"_s;
        mic->source = TrackSource::Microphone;
        person->publications << mic;
    }
    return person;
}

} // namespace

class GuestPersonTileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. The expected labels are English, and
    // looks() can leave Arabic set.
    void init() { L10n::setLanguage(AppLanguage::english); }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Spaces and tabs separate words in runs of any length and are ignored at both ends.
        QTest::newRow("two words, extra spaces") << u"  layla \t mansour  "_s << u"LM"_s;
        QTest::newRow("three words: first and last") << u"Mary Ann Smith"_s << u"MS"_s;
        QTest::newRow("one word") << u"omar"_s << u"O"_s;
        // An initial is a whole visible character, not one code unit: e and its U+0301 stay
        // together, and only the letter changes case.
        QTest::newRow("a letter with its combining mark") << u"e\u0301mile"_s << u"E\u0301"_s;
        // Hand and skin tone are two code points, four UTF-16 units, and count as one initial. The
        // T belongs to the second word: \U takes exactly eight digits, so the letter after 1F3FD
        // is not part of the escape.
        QTest::newRow("emoji with a skin tone")
            << u"\U0001F44D\U0001F3FD Team"_s << u"\U0001F44D\U0001F3FDT"_s;
        QTest::newRow("blank") << u"   "_s << u"?"_s;
        QTest::newRow("empty") << QString() << u"?"_s;
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(guestInitials(name), initials);
    }

    // The label and the initials follow the name fallbacks: a guest without a name is "Guest", the
    // local participant the host's name (or "You"), anyone else the identity.
    void naming_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<bool>("markLocal");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<bool>("external");
        // In these rows the identities that begin with guest_ are the external ones, local or not.
        // markLocal is set here as well, yet a remote person gets no "(You)".
        QTest::newRow("named guest") << u"guest_t1"_s << u"Layla Mansour"_s << false << QString() << true
                                     << u"Layla Mansour"_s << u"LM"_s << true;
        QTest::newRow("guest without a name")
            << u"guest_t2"_s << QString() << false << QString() << true << u"Guest"_s << u"G"_s << true;
        // A fallback is given but must be ignored, as it stands in for the local participant only.
        // The hyphen does not separate words, so u-omar gives one initial.
        QTest::newRow("member without a name")
            << u"u-omar"_s << QString() << false << u"Amira"_s << true << u"u-omar"_s << u"U"_s << false;
        // "(You)" is added to the label only. The initials come from the name without it, which
        // gives AH.
        QTest::newRow("host without a name") << u"host-amira"_s << QString() << true << u"Amira Haddad"_s
                                             << true << u"Amira Haddad (You)"_s << u"AH"_s << false;
        QTest::newRow("host without a session")
            << u"host-amira"_s << QString() << true << u"You"_s << true << u"You (You)"_s << u"Y"_s << false;
        QTest::newRow("named host") << u"host-amira"_s << u"Amira"_s << true << u"Someone"_s << true
                                    << u"Amira (You)"_s << u"A"_s << false;
        QTest::newRow("local, unmarked")
            << u"guest_t3"_s << u"Noor"_s << true << QString() << false << u"Noor"_s << u"N"_s << true;
    }
    void naming()
    {
        QFETCH(QString, identity);
        QFETCH(QString, name);
        QFETCH(bool, local);
        QFETCH(QString, fallback);
        QFETCH(bool, markLocal);
        QFETCH(QString, label);
        QFETCH(QString, initials);
        QFETCH(bool, external);
        GuestPersonTile tile(tilePerson(identity, name, local, false), {fallback, markLocal});
        QCOMPARE(tile.nameText(), label);
        QCOMPARE(tile.initialsText(), initials);
        QCOMPARE(tile.showsExternal(), external);
        // The person publishes audio only, so there is no picture to show.
        QVERIFY(!tile.showsVideo());
    }

    // The crossed microphone shows for a muted microphone and for none at all; a speaking person gets
    // the border, which fades out again once they stop.
    void microphoneAndSpeaking()
    {
        auto person = tilePerson(u"guest_t1"_s, u"Layla"_s, false, true);
        GuestPersonTile tile(person, {});
        QVERIFY(tile.showsMicOff());
        person->isSpeaking = true;
        tile.refresh();
        QCOMPARE(tile.speakingLevel(), 0.0); // muted: no border

        // The microphone arrives while the tile already exists. isSpeaking is still true from
        // above, so the border now has to appear.
        auto mic = std::make_shared<TrackPublication>();
        mic->kind = u"audio"_s;
        mic->source = TrackSource::Microphone;
        person->publications << mic;
        tile.refresh();
        QVERIFY(!tile.showsMicOff());
        // Keeps the event loop turning until the fade has reached its end value; a plain
        // comparison could read a level in between.
        QTRY_COMPARE(tile.speakingLevel(), 1.0);
        // isSpeaking stays true on purpose: muting alone has to take the border away.
        mic->muted = true;
        tile.refresh();
        QVERIFY(tile.showsMicOff());
        QTRY_COMPARE(tile.speakingLevel(), 0.0);
    }

    void looks_data() { addAppearanceRows(); }
    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        // Language and theme are set before any widget is built, so the tiles are made with them
        // from the start.
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::setDark(dark);
        QWidget window;
        window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto* row = new QHBoxLayout(&window);
        auto speaking = tilePerson(u"guest_t1"_s, u"Layla Mansour"_s, false, false);
        speaking->isSpeaking = true;
        row->addWidget(new GuestPersonTile(speaking, {}));
        // Without a name or a microphone, this tile puts the fallback name and the crossed
        // microphone next to the speaking guest.
        row->addWidget(
            new GuestPersonTile(tilePerson(u"host-1"_s, QString(), true, true), {u"Amira Haddad"_s}));
        window.resize(420, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Children are found in the order they were added, so this is the speaking tile. Its
        // border must be complete before the grab, or the picture would depend on timing.
        auto* first = window.findChild<GuestPersonTile*>();
        QTRY_COMPARE(first->speakingLevel(), 1.0);
        window.grab().save(screenshotPath(u"guest_person_tiles_"_s + appearanceName(dark, arabic)));
        QVERIFY(expectAccessible(&window));
        // init() sets back only the language, so the theme has to be restored here.
        AppTheme::setDark(false);
    }
};

// Tiles are widgets and need the QApplication that QTEST_MAIN creates.
QTEST_MAIN(GuestPersonTileTest)
#include "tst_guest_person_tile.moc"
