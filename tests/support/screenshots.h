#pragma once

#include <QDir>
#include <QString>
#include <QTest>

namespace quorvel::testing {

// Where a screen test writes its picture `name`.png: $QUORVEL_SCREENSHOT_DIR, else a folder in the
// temporary folder.
inline QString screenshotPath(const QString& name)
{
    QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("quorvel-screenshots"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

// The four appearances a screen is looked at in, as rows of the columns "dark" and "arabic".
inline void addAppearanceRows()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("arabic");
    QTest::newRow("light english") << false << false;
    QTest::newRow("dark english") << true << false;
    QTest::newRow("light arabic") << false << true;
    QTest::newRow("dark arabic") << true << true;
}

// "light_en", "dark_ar", ...: the appearance in a picture's name.
inline QString appearanceName(bool dark, bool arabic)
{
    return QString(dark ? QStringLiteral("dark") : QStringLiteral("light")) +
           (arabic ? QStringLiteral("_ar") : QStringLiteral("_en"));
}

} // namespace quorvel::testing
