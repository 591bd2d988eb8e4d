/*
 * Checks signature capture from pen strokes to stored drawing: the PNG renderer, the saved drawing
 * kept per scope, and the dialog that collects strokes, a name and two tick boxes. Store supplies
 * a fresh preference file and slots into it, while Pad opens a real dialog on such a slot and
 * feeds its canvas synthetic mouse events. Tests then click the dialog's own buttons and compare
 * its answer with what the canvas and the slot hold. Strokes are stored as fractions of the canvas
 * size, so a Pad has to be shown and laid out before positions mean anything.
 */
#include "core/l10n/l10n.h"
#include "core/platform/preference_store.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/signature_pad.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A drawing of two strokes, normalised.
const StrokeList kSaved{{{0.1, 0.6}, {0.3, 0.4}, {0.5, 0.7}}, {{0.6, 0.5}, {0.9, 0.3}}};

// Member order matters: the folder must exist before prefs is given a path inside it, and
// destruction runs backwards, so this share of prefs is dropped before the folder is deleted.
// Tests declare their Store ahead of the Pad for the same reason.
struct Store {
    QTemporaryDir folder;
    std::shared_ptr<PreferenceStore> prefs =
        std::make_shared<PreferenceStore>(folder.filePath(u"prefs.ini"_s));
    // Slots made here share one preference store and differ only by scope, so two scopes act as
    // two users of one device. Each call builds a new slot, which lets a test save through one and
    // load through another.
    SavedSignatureSlot slot(const QString& scope = u"scope-amira"_s) const { return {prefs, scope}; }
};

// The pad as showSignatureDialog opens it, shown and laid out.
struct Pad {
    // The dialog is built without a parent, so this pointer alone owns it.
    std::unique_ptr<SignatureDialog> dialog;

    Pad(const QString& name, int signAllCount, SavedSignatureSlot slot)
        : dialog(std::make_unique<SignatureDialog>(name, signAllCount, std::move(slot), nullptr))
    {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Tests compute positions from the canvas width and the canvas turns them back into
        // fractions, so a width of zero must be ruled out before any stroke is sent.
        QTRY_VERIFY(dialog->canvas()->width() > 0);
    }
    SignatureCanvas* canvas() const { return dialog->canvas(); }

    // Qt's held-buttons state no longer includes a button that has just been released, hence the
    // empty set for a release and the left button for a press or move.
    void send(QEvent::Type type, QPointF at)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, canvas()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and the canvas has handled it when this returns.
        QApplication::sendEvent(canvas(), &event);
    }
    // Needs at least one point, as first() and last() are read unchecked. The release repeats the
    // last point, so one point gives a press and release in place, a plain click, and three points
    // give a press, two moves and a release at the third.
    void stroke(const QList<QPointF>& points)
    {
        send(QEvent::MouseButtonPress, points.first());
        for (qsizetype i = 1; i < points.size(); ++i)
            send(QEvent::MouseMove, points[i]);
        send(QEvent::MouseButtonRelease, points.last());
    }
};

// Text that does not decode gives a null image, whose size of 0 by 0 then fails the callers' size
// comparison.
QImage decodedPng(const QString& base64)
{
    QImage image;
    image.loadFromData(QByteArray::fromBase64(base64.toLatin1()), "PNG");
    return image;
}

} // namespace

class SignaturePadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row, so a row that stopped early in Arabic or in the
    // dark theme does not affect the next one.
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void renderedPng()
    {
        const QImage empty = decodedPng(renderSignatureStrokesToPngBase64({}));
        QCOMPARE(empty.size(), QSize(640, 240));
        QVERIFY(empty.hasAlphaChannel());
        // Every seventh pixel is sampled, 92 columns by 35 rows, which keeps the check quick while
        // still covering the whole picture.
        for (int y = 0; y < empty.height(); y += 7)
            for (int x = 0; x < empty.width(); x += 7)
                QCOMPARE(qAlpha(empty.pixel(x, y)), 0);
        // A line along the right edge is drawn at x 640; a single point is a dot.
        const QImage drawn =
            decodedPng(renderSignatureStrokesToPngBase64({{{1.0, 0.1}, {1.0, 0.9}}, {{0.25, 0.5}}}));
        QCOMPARE(drawn.size(), QSize(640, 240));
        // The line's x of 1.0 times 640 is one past the last column, 639, so only the part of the
        // pen reaching left of it shows. Row 120 lies inside the line's span of 24 to 216, and
        // column 600 is far enough away to stay transparent.
        QVERIFY(qAlpha(drawn.pixel(639, 120)) > 0);
        QVERIFY(qAlpha(drawn.pixel(600, 120)) == 0);
        // The lone point lands at 0.25 × 640 = 160 and 0.5 × 240 = 120.
        QVERIFY(qAlpha(drawn.pixel(160, 120)) > 0);
        // QColor reports the pixel as opaque, so the mask takes off the alpha byte and leaves the
        // ink's colour, which must be black.
        QCOMPARE(QColor(drawn.pixel(160, 120)).rgb() & 0xFFFFFF, 0u);
    }

    void savedSignatureIsKeptPerUser()
    {
        Store store;
        saveSignature(store.slot(), {kSaved, u"Amira Haddad"_s});
        const std::optional<SavedSignature> mine = loadSavedSignature(store.slot());
        QVERIFY(mine);
        QCOMPARE(mine->strokes, kSaved);
        QCOMPARE(mine->signerName, u"Amira Haddad"_s);
        // Another user on the same device, or no user at all, finds none.
        QVERIFY(!loadSavedSignature(store.slot(u"scope-omar"_s)));
        QVERIFY(!loadSavedSignature(store.slot(QString())));
        saveSignature(store.slot(QString()), {kSaved, u"Nobody"_s});
        // The keys are inspected because loading with an empty scope finds nothing anyway, and so
        // could not reveal a value written under the unscoped key.
        QVERIFY(!store.prefs->keys().contains(u"saved_signature_v1"_s));
        // Clearing one scope must leave the other scope's drawing in place.
        clearSavedSignature(store.slot(u"scope-omar"_s));
        QVERIFY(loadSavedSignature(store.slot()));
        clearSavedSignature(store.slot());
        QVERIFY(!loadSavedSignature(store.slot()));
    }

    void unreadableSavedSignature_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << u"{strokes:"_s;
        QTest::newRow("strokes too short") << uR"({"strokes":[[{"x":0.1,"y":0.2}],[]],"signerName":"A"})"_s;
        QTest::newRow("no strokes") << uR"({"signerName":"A"})"_s;
        // The second point is well formed, so this row shows that a good point does not rescue a
        // stroke with a bad one.
        QTest::newRow("point without numbers") << uR"({"strokes":[[{"x":"a","y":0.2},{"x":0.3,"y":0.4}]]})"_s;
        QTest::newRow("strokes not a list") << uR"({"strokes":{"x":1}})"_s;
    }
    void unreadableSavedSignature()
    {
        QFETCH(QString, stored);
        Store store;
        // Writes the raw text under the slot's own key, going round saveSignature, which takes
        // only a typed signature.
        store.prefs->setString(store.slot().key(), stored);
        QVERIFY(!loadSavedSignature(store.slot()));
    }

    void singleClickMakesNoInk()
    {
        Store store;
        Pad pad(u"Amira Haddad"_s, 0, store.slot());
        QVERIFY(!pad.dialog->useButton()->isEnabled());
        pad.stroke({{40, 40}});
        // A stroke that never gets √2 pixels away keeps only its first point and is dropped.
        pad.stroke({{60, 60}, {60.5, 60.5}, {61, 60.9}});
        // The farthest of those moves is √(1 + 0.81) ≈ 1.35 pixels from the start, below √2 ≈
        // 1.41, so neither the click nor the tiny drag leaves ink.
        QVERIFY(pad.canvas()->strokes().isEmpty());
        QVERIFY(!pad.dialog->useButton()->isEnabled());
        QVERIFY(!pad.dialog->clearButton()->isEnabled());
        pad.stroke({{60, 60}, {80, 70}, {120, 40}});
        QVERIFY(pad.dialog->useButton()->isEnabled());
        pad.dialog->clearButton()->click();
        QVERIFY(pad.canvas()->strokes().isEmpty());
        QVERIFY(!pad.dialog->useButton()->isEnabled());
    }

    void confirmNormalisesAndSaves()
    {
        Store store;
        Pad pad(u"  Amira Haddad "_s, 0, store.slot());
        QVERIFY(!pad.dialog->saveBox()->isChecked());
        QVERIFY(!pad.dialog->signAllBox());
        // Held as doubles so that the quarter and half positions below are exact fractions rather
        // than rounded pixels.
        const double w = pad.canvas()->width();
        const double h = pad.canvas()->height();
        // The drag leaves the area to the right: its last point is kept, stored at x 1.
        pad.stroke({{w / 4, h / 2}, {w / 2, h / 4}, {w + 40, h / 2}});
        pad.dialog->saveBox()->setChecked(true);
        pad.dialog->useButton()->click();
        const std::optional<SignatureResult> result = pad.dialog->answer();
        QVERIFY(result);
        QCOMPARE(result->strokes.size(), 1);
        QCOMPARE(result->strokes[0].size(), 3);
        // QPointF compares with a small tolerance, so scaling to fractions does not upset this. At
        // a width of 400, the last x of 440 would be 1.1 and is limited to 1.0.
        QCOMPARE(result->strokes[0][0], QPointF(0.25, 0.5));
        QCOMPARE(result->strokes[0][2], QPointF(1.0, 0.5));
        QCOMPARE(result->signerName, u"Amira Haddad"_s);
        QVERIFY(result->saveForReuse);
        QVERIFY(!result->signAll);
        QCOMPARE(loadSavedSignature(store.slot())->strokes, result->strokes);
    }

    void savedSignatureSeedsThePad_data()
    {
        QTest::addColumn<QString>("callerName");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("caller's name") << u"Amira Haddad"_s << u"Amira Haddad"_s;
        // A name of blanks counts as none, so the saved name fills the field; in the row above,
        // the caller's name wins over the saved one.
        QTest::newRow("saved name when none given") << u" "_s << u"A. Haddad"_s;
    }
    void savedSignatureSeedsThePad()
    {
        QFETCH(QString, callerName);
        QFETCH(QString, shownName);
        Store store;
        saveSignature(store.slot(), {kSaved, u"A. Haddad"_s});
        Pad pad(callerName, 0, store.slot());
        QVERIFY(pad.dialog->hadSaved());
        QVERIFY(pad.dialog->saveBox()->isChecked());
        QCOMPARE(pad.dialog->nameField()->text(), shownName);
        // The saved strokes can reach the canvas after the dialog is shown, so this polls instead
        // of checking once.
        QTRY_COMPARE(pad.canvas()->strokes().size(), 2);
        QVERIFY(pad.dialog->useButton()->isEnabled());
        const StrokeList shown = *pad.canvas()->normalised();
        QCOMPARE(shown.size(), kSaved.size());
        for (qsizetype s = 0; s < shown.size(); ++s) {
            QCOMPARE(shown[s].size(), kSaved[s].size());
            for (qsizetype i = 0; i < shown[s].size(); ++i)
                QVERIFY2(QLineF(shown[s][i], kSaved[s][i]).length() < 1e-9,
                         qPrintable(u"%1,%2 vs %3,%4"_s.arg(shown[s][i].x())
                                        .arg(shown[s][i].y())
                                        .arg(kSaved[s][i].x())
                                        .arg(kSaved[s][i].y())));
        }
        // Clear does not bring the saved drawing back.
        pad.dialog->clearButton()->click();
        // Gives any late seeding a chance to run; checking straight after the click could miss a
        // drawing that comes back.
        QTest::qWait(20);
        QVERIFY(pad.canvas()->strokes().isEmpty());
    }

    void untickingTheSaveBoxRemovesTheSavedSignature()
    {
        Store store;
        saveSignature(store.slot(), {kSaved, u"A. Haddad"_s});
        Pad pad(u"Amira Haddad"_s, 0, store.slot());
        // The seeded drawing must be there first: the use button is disabled on an empty canvas,
        // and clicking a disabled button does nothing.
        QTRY_COMPARE(pad.canvas()->strokes().size(), 2);
        pad.dialog->saveBox()->setChecked(false);
        pad.dialog->useButton()->click();
        QVERIFY(pad.dialog->answer());
        QVERIFY(!loadSavedSignature(store.slot()));
        // Loading also finds nothing when the stored text is unreadable, so the key itself is
        // checked to be gone.
        QVERIFY(!store.prefs->contains(store.slot().key()));
    }

    void signAllIsOfferedFromTwo()
    {
        Store store;
        Pad one(u"A"_s, 1, store.slot());
        QVERIFY(!one.dialog->signAllBox());
        Pad two(u"A"_s, 2, store.slot());
        QVERIFY(two.dialog->signAllBox());
        QCOMPARE(two.dialog->signAllBox()->text(), u"Sign all 2 documents"_s);
        two.stroke({{30, 30}, {90, 60}});
        two.dialog->signAllBox()->setChecked(true);
        two.dialog->useButton()->click();
        QVERIFY(two.dialog->answer()->signAll);
    }

    void cancelGivesNothing()
    {
        Store store;
        auto* context = new QWidget;
        context->show();
        bool finished = false;
        // Starts out holding a result, so the empty value at the end proves that the coroutine
        // assigned the cancelled answer.
        auto answer = std::make_shared<std::optional<SignatureResult>>(SignatureResult{});
        // The lambda captures nothing and takes parameters, because a coroutine's frame keeps its
        // parameters while captures would vanish with the temporary lambda at its first
        // suspension.
        spawn([](QWidget* context, SavedSignatureSlot slot,
                 std::shared_ptr<std::optional<SignatureResult>> answer, bool* finished) -> QCoro::Task<> {
            const QString name = u"A"_s;
            const int noSignAll = 0;
            *answer = co_await showSignatureDialog(context, name, noSignAll, slot);
            *finished = true;
        }(context, store.slot(), answer, &finished));
        SignatureDialog* dialog = nullptr;
        // The assignment is repeated on each try until the dialog turns up under the context's
        // window.
        QTRY_VERIFY((dialog = context->window()->findChild<SignatureDialog*>()) != nullptr);
        dialog->findChild<QPushButton*>(u"signatureCancel"_s)->click();
        QTRY_VERIFY(finished);
        QVERIFY(!*answer);
        delete context;
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("arabic");
        for (bool saved : {false, true})
            for (bool dark : {false, true})
                for (bool arabic : {false, true})
                    QTest::newRow(qPrintable(u"%1 %2"_s.arg(saved ? u"saved"_s : u"empty"_s,
                                                            testing::appearanceName(dark, arabic))))
                        << saved << dark << arabic;
    }
    void screenshots()
    {
        QFETCH(bool, saved);
        QFETCH(bool, dark);
        QFETCH(bool, arabic);
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        Store store;
        if (saved)
            saveSignature(store.slot(), {kSaved, u"Amira Haddad"_s});
        // Saved rows pass a count of 3 so that the sign-all box appears in the picture; empty rows
        // pass 0 and show the pad without it.
        Pad pad(arabic ? u"أميرة حداد"_s : u"Amira Haddad"_s, saved ? 3 : 0, store.slot());
        if (saved)
            QTRY_COMPARE(pad.canvas()->strokes().size(), 2);
        QVERIFY(pad.dialog->grab().save(testing::screenshotPath(u"signature_pad_%1_%2"_s.arg(
            saved ? u"saved"_s : u"empty"_s, testing::appearanceName(dark, arabic)))));
        L10n::setLanguage(AppLanguage::english);
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::SignaturePadTest)
#include "tst_signature_pad.moc"
