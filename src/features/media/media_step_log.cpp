#include "features/media/media_step_log.h"

#include "core/diag/diag.h"
#include "core/diag/secret_mask.h"
#include "core/platform/owner_only.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

void appendLine(const QString& line)
{
    // A temporary folder that does not exist comes back as "": the file would land in the current
    // folder instead.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QString path = QDir(folder).filePath(QString::fromLatin1(kMediaStepLogName));
    if (QFileInfo(path).size() >= kMediaStepLogLimit) {
        const QString older = path + u".1"_s;
        QFile::remove(older);
        QFile::rename(path, older);
    }
    if (!OwnerOnly::makeFile(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(line.toUtf8());
    file.flush();
}

} // namespace

QString mediaStepTime(const QDateTime& localTime, int microsecondsOfMillisecond)
{
    QString text = localTime.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    if (microsecondsOfMillisecond != 0)
        text += u"%1"_s.arg(microsecondsOfMillisecond, 3, 10, QChar(u'0'));
    return text;
}

void ssCrumb(const QString& step)
{
    // Steps name devices, windows and servers; a secret in one is masked everywhere it goes.
    const QString masked = maskSecrets(step);
    diag(u"screenshare"_s, u"step"_s, masked);
    std::fprintf(stderr, "[QUORVEL screenshare] %s\n", masked.toLocal8Bit().constData());

    const auto now = std::chrono::system_clock::now();
    const qint64 micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000).toLocalTime();
    appendLine(mediaStepTime(local, int(micros % 1000)) + u"  "_s + masked + u'\n');
}

} // namespace quorvel
