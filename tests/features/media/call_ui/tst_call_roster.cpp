/*
 * Tests what can open over a call: the roster with its mute buttons, the audio device sheet and
 * the view for a blocked microphone, along with the helpers that derive names and initials. The
 * sheet tests put a bare page in the fixture's window, open the sheet over it and find its widgets
 * by object name, so renaming one breaks the lookup. A click goes through the controller to the
 * fake room or engine, where the result is read. Room events come the other way and make the
 * roster rebuild its rows, so a row has to be looked up again after a change.
 */
#include "call_ui_fixture.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "features/media/call_roster_names.h"
#include "features/media/ui/call_audio_devices_sheet.h"
#include "features/media/ui/call_roster_sheet.h"
#include "features/media/ui/mic_blocked_view.h"
#include "support/accessibility_check.h"
#include "support/screenshots.h"

#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The roster rows, by identity.
QWidget* rosterRow(KitModalSheet* sheet, const QString& identity)
{
    for (QWidget* row : sheet->findChildren<QWidget*>(u"rosterRow"_s)) {
        // isVisibleTo judges the row as if the sheet were shown, so it does not depend on the
        // window being on screen. A hidden row is passed over even when its identity matches.
        if (row->property("identity").toString() == identity && row->isVisibleTo(sheet))
            return row;
    }
    // Null means that no visible row has this identity; the wait for a rebuilt row below relies on
    // it.
    return nullptr;
}

// Needs a row that was found and that holds a rosterName text.
QString rowName(QWidget* row)
{
    return row->findChild<KitText*>(u"rosterName"_s)->text();
}

} // namespace

class CallRosterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected texts are English, and the language is process-wide, so it is set again before
    // each row.
    void init() { L10n::setLanguage(AppLanguage::english); }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // A single word gives a single letter, in upper case.
        QTest::newRow("one word") << u"omar"_s << u"O"_s;
        QTest::newRow("three words: first and last") << u"Mary Ann Smith"_s << u"MS"_s;
        // Tabs and repeated spaces act as one separator, and blanks at either end do not count.
        QTest::newRow("runs of spaces") << u"  Leila \t  Haddad "_s << u"LH"_s;
        // The first letter is two code points, e and a combining acute. Both are kept, so the
        // result is E, the accent and Z.
        QTest::newRow("combining marks stay with their letter") << u"e\u0301mile Zola"_s << u"E\u0301Z"_s;
        QTest::newRow("emoji") << u"\U0001F600 Team"_s << u"\U0001F600T"_s;
        // The thumb and its skin tone are two code points, each a surrogate pair in UTF-16, so
        // taking one QChar would cut the emoji apart.
        QTest::newRow("emoji with a skin tone") << u"\U0001F44D\U0001F3FD"_s << u"\U0001F44D\U0001F3FD"_s;
        // The article of the second word is not skipped: its alef becomes the second initial.
        QTest::newRow("Arabic") << u"سارة العلي"_s << u"سا"_s;
        // With no character to take, a question mark fills the place, so the result is not empty.
        QTest::newRow("empty") << u""_s << u"?"_s;
        QTest::newRow("blank") << u"   "_s << u"?"_s;
    }

    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(callRosterInitials(name), initials);
    }

    void shownNames()
    {
        // A name of blanks counts as no name. For a guest identity the word "Guest" is shown then,
        // not the raw identity.
        RoomParticipant guest;
        guest.identity = u"guest_4f2"_s;
        guest.name = u"  "_s;
        QCOMPARE(callRosterShownName(guest), u"Guest"_s);
        QCOMPARE(callRosterInitials(callRosterShownName(guest)), u"G"_s);
        RoomParticipant member;
        member.identity = u"u-9"_s;
        // A member without a name is shown by identity, unlike a guest.
        QCOMPARE(callRosterShownName(member), u"u-9"_s);
        // Blanks around a given name are cut before it is shown.
        member.name = u" Dana Reyes "_s;
        QCOMPARE(callRosterShownName(member), u"Dana Reyes"_s);
    }

    void rosterListsTheCallAndMutes()
    {
        CallUiFixture f;
        f.join(u"u-2"_s, u"Omar Saleh"_s);
        f.join(u"guest_77"_s, u""_s);
        f.join(u"u-3"_s, u"Sara Ali"_s, true);
        auto* page = new QWidget;
        f.open(page);
        f.showWindow({520, 640});
        // With an empty onMute the press on "Mute" goes out through the room. The next test covers
        // a caller's own action.
        KitModalSheet* sheet = showCallRoster(page, f.controller.get(), {.canMute = true, .onMute = {}});
        QTRY_VERIFY(sheet->isVisible());
        // Three people joined, and the local participant makes four.
        QCOMPARE(sheet->findChild<KitText*>(u"rosterCount"_s)->text(), u"4 in the call"_s);

        QWidget* me = rosterRow(sheet, u"me"_s);
        QVERIFY(me);
        QCOMPARE(rowName(me), u"Amira Haddad  •  You"_s);
        // Never a mute button for oneself.
        QVERIFY(!me->findChild<QPushButton*>(u"rosterMute"_s));
        // He joined with an empty name, so the row shows the word for a guest and carries the
        // external mark, which the member u-2 does not get.
        QWidget* guest = rosterRow(sheet, u"guest_77"_s);
        QCOMPARE(rowName(guest), u"Guest"_s);
        QVERIFY(guest->findChild<QWidget*>(u"rosterExternal"_s));
        QVERIFY(!rosterRow(sheet, u"u-2"_s)->findChild<QWidget*>(u"rosterExternal"_s));
        // Muted already: the microphone-off mark and no button.
        QWidget* sara = rosterRow(sheet, u"u-3"_s);
        QVERIFY(sara->findChild<QWidget*>(u"rosterMicOff"_s));
        QVERIFY(!sara->findChild<QPushButton*>(u"rosterMute"_s));

        // "Mute" asks the room to mute Omar, says so, and the sheet stays.
        QTest::mouseClick(rosterRow(sheet, u"u-2"_s)->findChild<QPushButton*>(u"rosterMute"_s),
                          Qt::LeftButton);
        // The request is sent by a task, so the packet is waited for.
        QTRY_COMPARE(f.room().sent.size(), 1);
        QCOMPARE(f.room().sent.first().topic, u"quorvel-call-share"_s);
        QCOMPARE(f.room().sent.first().payload, R"({"t":"mute","id":"u-2"})"_ba);
        QCOMPARE(f.message(), u"Muted Omar Saleh"_s);
        QVERIFY(sheet->isVisible());
        // When his microphone arrives muted, his row loses its button.
        const auto omar = f.room().remotes.first();
        // The flag is set before the signal, so that rows built in answer to trackMuted already
        // read the new value. The request sent above did not change the fake publication by
        // itself.
        omar->publications.first()->muted = true;
        Q_EMIT f.room().trackMuted(omar, omar->publications.first());
        // The sheet rebuilds its rows on the change: wait for his new row.
        QTRY_VERIFY(rosterRow(sheet, u"u-2"_s) &&
                    !rosterRow(sheet, u"u-2"_s)->findChild<QPushButton*>(u"rosterMute"_s));
        // A muted row trades its button for the microphone-off mark, as Sara's row did from the
        // start.
        QVERIFY(rosterRow(sheet, u"u-2"_s)->findChild<QWidget*>(u"rosterMicOff"_s));
        sheet->dismiss();
    }

    void ownMuteActionAndNoMuteWithoutTheRight()
    {
        CallUiFixture f;
        f.join(u"guest_9"_s, u"Visitor"_s);
        auto* page = new QWidget;
        f.open(page);
        f.showWindow({520, 640});
        // Opened without options, the roster gives nobody a mute button.
        KitModalSheet* plain = showCallRoster(page, f.controller.get());
        QTRY_VERIFY(plain->isVisible());
        QVERIFY(plain->findChildren<QPushButton*>(u"rosterMute"_s).isEmpty());
        plain->dismiss();
        // The action below captures this list by reference, so it must outlive the sheet.
        QStringList asked;
        KitModalSheet* host = showCallRoster(
            page, f.controller.get(),
            {.canMute = true, .onMute = [&asked](const RoomParticipant& p) { asked << p.identity; }});
        QTest::mouseClick(rosterRow(host, u"guest_9"_s)->findChild<QPushButton*>(u"rosterMute"_s),
                          Qt::LeftButton);
        QCOMPARE(asked, QStringList{u"guest_9"_s});
        // The caller's action replaces the request: the identity reached the list and no packet
        // left the room.
        QVERIFY(f.room().sent.isEmpty());
        host->dismiss();
    }

    void deviceSheetChoosesAndCloses()
    {
        CallUiFixture f;
        // The second microphone has no label, so its row has to show the fallback text.
        f.engine->devices = {{u"usb-mic"_s, u"USB microphone"_s, u"audioinput"_s},
                             {u"cam-mic"_s, u""_s, u"audioinput"_s}};
        auto* page = new QWidget;
        f.open(page);
        f.showWindow({520, 640});
        // No remembered choice: "Default (system)" first and checked; no outputs: the system's default.
        waitTask(f.controller->selectMic(QString::fromLatin1(LiveMediaController::kDefaultInputId)));
        QVERIFY(!f.controller->selectedMicId());
        KitModalSheet* sheet = waitTask(showCallAudioDevices(page, f.controller.get()));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        // The engine lists no audiooutput entry, so a text stands where the speaker rows would be.
        QVERIFY(sheet->findChild<KitText*>(u"speakerNone"_s));
        QCOMPARE(sheet->findChild<KitText*>(u"speakerNone"_s)->text(), u"Using system default"_s);
        const QList<QRadioButton*> mics = sheet->findChildren<QRadioButton*>(u"microphoneRow"_s);
        // The default row comes first and the two devices follow in the engine's order, so index 1
        // is usb-mic and index 2 the one without a label.
        QCOMPARE(mics.size(), 3);
        QCOMPARE(mics[0]->text(), u"Default (system)"_s);
        QVERIFY(mics[0]->isChecked());
        QCOMPARE(mics[2]->text(), u"Audio device"_s);
        // Choosing a row closes the sheet and deletes it. The QPointer turns null at that moment,
        // while the plain pointers to the sheet and its buttons must not be used any more.
        const QPointer<KitModalSheet> first(sheet);
        QTest::mouseClick(mics[1], Qt::LeftButton);
        QTRY_COMPARE(f.controller->selectedMicId(), std::optional<QString>(u"usb-mic"_s));
        QTRY_VERIFY(!first);

        // Opened again: the chosen microphone is checked; the default clears the remembered one.
        sheet = waitTask(showCallAudioDevices(page, f.controller.get()));
        // The buttons are looked up anew, since those in mics went away with the first sheet.
        const QList<QRadioButton*> again = sheet->findChildren<QRadioButton*>(u"microphoneRow"_s);
        QVERIFY(again[1]->isChecked());
        QVERIFY(!again[0]->isChecked());
        QTest::mouseClick(again[0], Qt::LeftButton);
        QTRY_VERIFY(!f.controller->selectedMicId());
    }

    void blockedMicrophoneView()
    {
        for (const bool rejoin : {false, true}) {
            // Rejoining and trying again exclude each other here, and the closing words of the
            // text follow the same flag. Without settings to open, that button is not made at all.
            MicBlockedView view({.rejoin = rejoin, .offerTryAgain = !rejoin, .settingsAvailable = false});
            QVERIFY(!view.findChild<QPushButton*>(u"openMicSettings"_s));
            QCOMPARE(view.findChild<QPushButton*>(u"micBlockedTryAgain"_s) != nullptr, !rejoin);
            QVERIFY(view.findChild<KitText*>(u"micBlockedBody"_s)
                        ->text()
                        .endsWith(rejoin ? u"then rejoin."_s : u"then try again."_s));
        }
        MicBlockedView offered({.rejoin = false, .offerTryAgain = true, .settingsAvailable = true});
        QVERIFY(offered.findChild<QPushButton*>(u"openMicSettings"_s));
        QSignalSpy closing(&offered, &MicBlockedView::closeRequested);
        QSignalSpy again(&offered, &MicBlockedView::tryAgainRequested);
        offered.show();
        // The view has to stay in place after Close, as "Try again" is pressed right after it;
        // each button answers with a signal of its own.
        QTest::mouseClick(offered.findChild<QPushButton*>(u"micBlockedClose"_s), Qt::LeftButton);
        QTest::mouseClick(offered.findChild<QPushButton*>(u"micBlockedTryAgain"_s), Qt::LeftButton);
        QCOMPARE(closing.size(), 1);
        QCOMPARE(again.size(), 1);
        // Only text meant for the user comes back. The code mic-blocked, a blank text and no text
        // at all give nothing, while a real message passes through unchanged.
        QCOMPARE(MicBlockedView::failureReason(u"mic-blocked"_s), std::nullopt);
        QCOMPARE(MicBlockedView::failureReason(u"  "_s), std::nullopt);
        QCOMPARE(MicBlockedView::failureReason(std::nullopt), std::nullopt);
        QCOMPARE(MicBlockedView::failureReason(u"The room is full."_s), u"The room is full."_s);
    }

    void looks_data() { addAppearanceRows(); }

    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        const QString look = appearanceName(dark, arabic);
        {
            // The braces end the fixture, with its window and controller, before the plain window
            // below is built.
            CallUiFixture f;
            // A member, a guest without a name and a muted member with an Arabic name put the
            // different kinds of row in one picture.
            f.join(u"u-2"_s, u"Omar Saleh"_s);
            f.join(u"guest_77"_s, u""_s);
            f.join(u"u-3"_s, u"سارة العلي"_s, true);
            auto* page = new QWidget;
            f.open(page);
            f.showWindow({520, 640});
            KitModalSheet* roster = showCallRoster(page, f.controller.get(), {.canMute = true, .onMute = {}});
            QTRY_VERIFY(roster->isVisible());
            f.settle();
            QVERIFY(f.window.grab().save(screenshotPath(u"call_roster_"_s + look)));
            QVERIFY(expectAccessible(&f.window));
            roster->dismiss();
            // Set before the device sheet opens, because the sheet shows the devices the engine
            // lists then. An output is among them this time, so the picture has a speaker to show.
            f.engine->devices = {{u"usb-mic"_s, u"USB microphone"_s, u"audioinput"_s},
                                 {u"out-1"_s, u"Headphones"_s, u"audiooutput"_s}};
            KitModalSheet* devices = waitTask(showCallAudioDevices(page, f.controller.get()));
            QTRY_VERIFY(devices->isVisible());
            f.settle();
            QVERIFY(f.window.grab().save(screenshotPath(u"call_devices_"_s + look)));
            QVERIFY(expectAccessible(&f.window));
            devices->dismiss();
        }
        {
            QWidget window;
            auto* column = new QVBoxLayout(&window);
            // Adding the view to the layout makes the window its parent, which deletes it at the
            // end of the block.
            column->addWidget(
                new MicBlockedView({.rejoin = false, .offerTryAgain = true, .settingsAvailable = true}));
            window.setAutoFillBackground(true);
            window.resize(520, 420);
            window.show();
            QVERIFY(window.grab().save(screenshotPath(u"mic_blocked_"_s + look)));
            QVERIFY(expectAccessible(&window));
        }
        // init resets the language but not the theme, so both are put back here.
        AppTheme::apply(AppTheme::light());
        L10n::setLanguage(AppLanguage::english);
    }
};

QTEST_MAIN(CallRosterTest)
#include "tst_call_roster.moc"
