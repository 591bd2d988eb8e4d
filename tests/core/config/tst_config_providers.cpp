/*
 * Checks how the server address, theme mode and language providers take their first value from a
 * preference store and how their setters write back to it. Each case fills a store kept in a
 * temporary folder, then builds a provider container with that store injected, and only then reads
 * or sets through the container. Setter cases compare the provider's value with the stored text,
 * and some also open the same file again to prove the value reached the disk. The environment
 * variable and the current language are process-wide, so they are reset around the cases.
 */
#include "core/config/api_base_url_provider.h"
#include "core/config/shared_preferences_provider.h"
#include "core/config/theme_mode_provider.h"
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/platform/preference_store.h"
#include "core/state/providers.h"
#include "support/task_wait.h"

#include <QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

class ConfigProvidersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each data row, so a row starts with an empty folder and never sees
    // what another row stored.
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        _store = std::make_shared<PreferenceStore>(_dir->filePath(u"preferences.ini"_s));
        // The variable may be set in the calling shell or by an earlier row; left in place, it
        // would replace the demo address that several rows expect.
        qunsetenv(kDefaultServerVariable);
    }
    // Runs after failed rows too. The language is reset because L10n keeps it for the whole
    // process, and a row that ended in Arabic would otherwise hide whether the next one switched
    // anything.
    void cleanup()
    {
        _container.reset();
        _store.reset();
        L10n::setLanguage(AppLanguage::english);
    }

    // An invalid QVariant means nothing is stored, and a null environment string means the
    // variable stays unset. Both differ from a blank text, which is really written.
    void baseUrlFirstValue_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing stored: the demo server")
            << QVariant() << QString() << u"http://127.0.0.1:5185"_s;
        QTest::newRow("nothing stored, demo script's address")
            << QVariant() << u"http://127.0.0.1:6001"_s << u"http://127.0.0.1:6001"_s;
        QTest::newRow("blank variable is no address") << QVariant() << u"  "_s << u"http://127.0.0.1:5185"_s;
        QTest::newRow("stored wins over the variable")
            << QVariant(u"https://board.example.org"_s) << u"http://127.0.0.1:6001"_s
            << u"https://board.example.org"_s;
        // Reading does not tidy the stored text: the spaces and the trailing slash survive. Only
        // setBaseUrl() trims.
        QTest::newRow("stored with spaces is used as stored")
            << QVariant(u" https://board.example.org/ "_s) << QString() << u" https://board.example.org/ "_s;
    }
    void baseUrlFirstValue()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, environment);
        QFETCH(QString, expected);
        if (stored.isValid())
            _store->setString(u"api_base_url"_s, stored.toString());
        // isNull() rather than a blank check, so that the row with two spaces does set the
        // variable.
        if (!environment.isNull())
            qputenv(kDefaultServerVariable, environment.toUtf8());
        // The container is built last, after the store and the variable are in place, because the
        // provider works out its first value from them.
        QCOMPARE(container().read(apiBaseUrlProvider), expected);
    }

    // The input is trimmed once, then loses its trailing slashes, and is not trimmed again. If
    // nothing is left, the old address stays.
    void setBaseUrl_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // empty: nothing changes
        QTest::newRow("spaces around and two trailing slashes")
            << u"  https://board.example.org//  "_s << u"https://board.example.org"_s;
        QTest::newRow("one trailing slash") << u"http://10.0.0.5:5000/"_s << u"http://10.0.0.5:5000"_s;
        QTest::newRow("path keeps inner slashes") << u"https://h/org/api///"_s << u"https://h/org/api"_s;
        QTest::newRow("tabs and line feeds are white space") << u"\thttps://h\n"_s << u"https://h"_s;
        QTest::newRow("already clean") << u"https://h"_s << u"https://h"_s;
        QTest::newRow("slash then space: trimmed first, then slashes") << u"https://h/ "_s << u"https://h"_s;
        QTest::newRow("space between slashes stays") << u"https://h/ /"_s << u"https://h/ "_s;
        QTest::newRow("only spaces") << u"    "_s << QString();
        // Trimming gives "///" and removing the slashes gives an empty text, which counts as no
        // address.
        QTest::newRow("only slashes with spaces around") << u"  ///  "_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void setBaseUrl()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        _store->setString(u"api_base_url"_s, u"https://before"_s);
        ProviderContainer& c = container();
        // Reading before listening settles the first value, so the list below holds only what
        // setBaseUrl() causes.
        QCOMPARE(c.read(apiBaseUrlProvider), u"https://before"_s);
        QList<QString> seen;
        // The callback holds a reference to the list, which is declared first and therefore
        // outlives the subscription.
        auto subscription = c.listen(apiBaseUrlProvider, [&](const QString& v) { seen << v; });
        testing::waitTask(c.read(apiBaseUrlProvider.notifier).setBaseUrl(input));
        const QString current = expected.isEmpty() ? u"https://before"_s : expected;
        QCOMPARE(c.read(apiBaseUrlProvider), current);
        QCOMPARE(_store->getString(u"api_base_url"_s), std::optional<QString>(current));
        // A real change is announced exactly once, and a rejected input is not announced at all.
        QCOMPARE(seen, expected.isEmpty() ? QList<QString>{} : QList<QString>{expected});
        // Written through: a fresh store on the same file reads it.
        QCOMPARE(PreferenceStore(_store->filePath()).getString(u"api_base_url"_s),
                 std::optional<QString>(current));
    }

    // A failed write must reach the caller as an exception and leave the provider on its old
    // value, so the address shown never differs from the one kept.
    void setBaseUrlThatCannotBeStoredChangesNothing()
    {
        // A store whose file cannot be written: its folder is a plain file.
        QFile blocker(_dir->filePath(u"not-a-folder"_s));
        // Opening for writing creates the file. A path below a plain file cannot be created
        // whatever the user's rights, so the write fails for an administrator too.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Has to come before container(), which hands over whichever store is current at that
        // moment.
        _store = std::make_shared<PreferenceStore>(_dir->filePath(u"not-a-folder/preferences.ini"_s));
        ProviderContainer& c = container();
        QCOMPARE(c.read(apiBaseUrlProvider), u"http://127.0.0.1:5185"_s);
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            testing::waitTask(c.read(apiBaseUrlProvider.notifier).setBaseUrl(u"https://new"_s)));
        QCOMPARE(c.read(apiBaseUrlProvider), u"http://127.0.0.1:5185"_s);
    }

    // Only the exact lower-case words count. Other capitals, a trailing space or a missing entry
    // give the system mode rather than an error.
    void themeModeFirstValue_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("light") << QVariant(u"light"_s) << ThemeMode::light;
        QTest::newRow("dark") << QVariant(u"dark"_s) << ThemeMode::dark;
        QTest::newRow("system") << QVariant(u"system"_s) << ThemeMode::system;
        QTest::newRow("Light gives system") << QVariant(u"Light"_s) << ThemeMode::system;
        QTest::newRow("DARK gives system") << QVariant(u"DARK"_s) << ThemeMode::system;
        QTest::newRow("dark with a space gives system") << QVariant(u"dark "_s) << ThemeMode::system;
        QTest::newRow("nothing stored") << QVariant() << ThemeMode::system;
    }
    void themeModeFirstValue()
    {
        QFETCH(QVariant, stored);
        QFETCH(ThemeMode, mode);
        if (stored.isValid())
            _store->setString(u"theme_mode"_s, stored.toString());
        QCOMPARE(container().read(themeModeProvider), mode);
    }

    void setThemeMode_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("stored");
        QTest::newRow("light") << ThemeMode::light << u"light"_s;
        QTest::newRow("dark") << ThemeMode::dark << u"dark"_s;
        QTest::newRow("system") << ThemeMode::system << u"system"_s;
    }
    void setThemeMode()
    {
        QFETCH(ThemeMode, mode);
        QFETCH(QString, stored);
        // Starts from a different mode than the one being set: light for the dark row, dark for
        // the other two. A setter that did nothing would fail.
        _store->setString(u"theme_mode"_s, mode == ThemeMode::dark ? u"light"_s : u"dark"_s);
        ProviderContainer& c = container();
        testing::waitTask(c.read(themeModeProvider.notifier).set(mode));
        QCOMPARE(c.read(themeModeProvider), mode);
        QCOMPARE(_store->getString(u"theme_mode"_s), std::optional<QString>(stored));
        // The next start reads it back.
        ProviderContainer next({sharedPreferencesProvider.overrideWithValue(
            std::make_shared<PreferenceStore>(_store->filePath()))});
        // The second container has its own store object, so the mode can only have come through
        // the file.
        QCOMPARE(next.read(themeModeProvider), mode);
    }

    // Only the exact text "ar" selects Arabic; the other rows end in English.
    void languageFirstValue_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<AppLanguage>("language");
        QTest::newRow("ar") << QVariant(u"ar"_s) << AppLanguage::arabic;
        QTest::newRow("en") << QVariant(u"en"_s) << AppLanguage::english;
        QTest::newRow("AR in capitals") << QVariant(u"AR"_s) << AppLanguage::english;
        QTest::newRow("ar with a space") << QVariant(u"ar "_s) << AppLanguage::english;
        QTest::newRow("arabic spelled out") << QVariant(u"arabic"_s) << AppLanguage::english;
        QTest::newRow("nothing stored") << QVariant() << AppLanguage::english;
    }
    void languageFirstValue()
    {
        QFETCH(QVariant, stored);
        QFETCH(AppLanguage, language);
        if (stored.isValid())
            _store->setString(u"app_language"_s, stored.toString());
        // This read must come before the L10n check: building the provider is what applies the
        // stored language to L10n, which cleanup() left in English.
        QCOMPARE(container().read(localeControllerProvider), language);
        QCOMPARE(L10n::language(), language);
    }

    void languageSwitch_data()
    {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("meetings");
        QTest::newRow("to Arabic") << AppLanguage::arabic << u"ar"_s << Qt::RightToLeft << u"الاجتماعات"_s;
        QTest::newRow("to English") << AppLanguage::english << u"en"_s << Qt::LeftToRight << u"Meetings"_s;
    }
    void languageSwitch()
    {
        QFETCH(AppLanguage, language);
        QFETCH(QString, stored);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, meetings);
        // Stores the opposite language first, so that each row is a real switch and produces one
        // notification.
        _store->setString(u"app_language"_s, language == AppLanguage::arabic ? u"en"_s : u"ar"_s);
        ProviderContainer& c = container();
        QVERIFY(c.read(localeControllerProvider) != language);
        QList<AppLanguage> seen;
        auto subscription = c.listen(localeControllerProvider, [&](AppLanguage v) { seen << v; });
        testing::waitTask(c.read(localeControllerProvider.notifier).set(language));
        QCOMPARE(c.read(localeControllerProvider), language);
        QCOMPARE(seen, QList<AppLanguage>{language});
        QCOMPARE(_store->getString(u"app_language"_s), std::optional<QString>(stored));
        // The switch reaches beyond the provider: the application's layout direction and the
        // translated texts have to follow it.
        QCOMPARE(QGuiApplication::layoutDirection(), direction);
        QCOMPARE(L10n::t(u"Meetings"_s), meetings);
    }

private:
    // Each call replaces the previous container, so a reference from an earlier call dangles. A
    // test that needs the container more than once calls this once and keeps the reference.
    ProviderContainer& container()
    {
        _container = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{sharedPreferencesProvider.overrideWithValue(_store)});
        return *_container;
    }

    // Members are destroyed in reverse order: the container, then the store, then the folder with
    // the file the store uses.
    std::unique_ptr<QTemporaryDir> _dir;
    std::shared_ptr<PreferenceStore> _store;
    std::unique_ptr<ProviderContainer> _container;
};

} // namespace quorvel

QTEST_MAIN(quorvel::ConfigProvidersTest)
#include "tst_config_providers.moc"
