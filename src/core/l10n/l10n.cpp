#include "core/l10n/l10n.h"

#include "core/l10n/composed_text.h"
#include "core/l10n/current_language.h"
#include "core/l10n/l10n_tables.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

std::unique_ptr<L10nTables>& tablesSlot()
{
    static std::unique_ptr<L10nTables> tables;
    return tables;
}

// Qt's own texts (standard dialog buttons, pickers) in Arabic, when the system has Qt's translations.
void useQtTranslations(bool arabic)
{
    static QTranslator* translator = nullptr;
    if (!QCoreApplication::instance())
        return;
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    if (!arabic)
        return;
    auto loaded = std::make_unique<QTranslator>();
    if (loaded->load(u"qtbase_ar"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        translator = loaded.release();
        QCoreApplication::installTranslator(translator);
    }
}

QString argumentText(const QVariant& argument)
{
    if (!argument.isValid() || argument.isNull())
        return u"null"_s;
    if (argument.typeId() == QMetaType::Bool)
        return argument.toBool() ? u"true"_s : u"false"_s;
    return argument.toString();
}

// The Arabic plural form a count takes, as the suffix of its own table row ("{0} sessions #two"); none
// for 0, 11 and up (and 100, 101, 102…), which keep the table's main row: the number and the singular noun.
QString arabicCountForm(const QVariant& argument)
{
    switch (argument.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        break;
    default:
        return {};
    }
    const qlonglong n = argument.toLongLong();
    if (n == 1)
        return u" #one"_s;
    if (n == 2)
        return u" #two"_s;
    if (n % 100 >= 3 && n % 100 <= 10)
        return u" #few"_s;
    return {};
}

} // namespace

bool L10n::arabic()
{
    return CurrentLanguage::arabic();
}

AppLanguage L10n::language()
{
    return CurrentLanguage::get();
}

void L10n::setLanguage(AppLanguage language)
{
    CurrentLanguage::set(language);
    const bool arabic = CurrentLanguage::arabic();
    QLocale::setDefault(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English, QLocale::UnitedStates));
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    useQtTranslations(arabic);
}

const L10nTables& L10n::tables()
{
    std::unique_ptr<L10nTables>& slot = tablesSlot();
    if (!slot) {
        slot = std::make_unique<L10nTables>(L10nTables::fromResources());
        for (const QString& problem : slot->problems())
            qWarning().noquote() << "Arabic text" << problem;
    }
    return *slot;
}

void L10n::useTables(const L10nTables& tables)
{
    tablesSlot() = std::make_unique<L10nTables>(tables);
}

QString L10n::t(const QString& english)
{
    if (english.isEmpty() || !CurrentLanguage::arabic())
        return english;
    const QString* arabic = tables().find(english);
    if (!arabic || arabic->isEmpty())
        return ComposedText::isolate(english);
    return *arabic;
}

QString L10n::fill(QString text, const QVariantList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i)
        text.replace(u"{%1}"_s.arg(i), ComposedText::embed(argumentText(arguments.at(i))));
    return text;
}

// In Arabic, when the first argument is a whole number the row "<english> #one", "#two" or "#few" (1; 2;
// 3 to 10 in each hundred) is taken instead of `english`'s own, when the tables have it.
QString L10n::f(const QString& english, const QVariantList& arguments)
{
    if (CurrentLanguage::arabic() && !arguments.isEmpty()) {
        // A count first: the table may give the noun's form for that count.
        const QString form = arabicCountForm(arguments.first());
        const QString* counted = form.isEmpty() ? nullptr : tables().find(english + form);
        if (counted && !counted->isEmpty())
            return fill(*counted, arguments);
    }
    return fill(t(english), arguments);
}

} // namespace quorvel
