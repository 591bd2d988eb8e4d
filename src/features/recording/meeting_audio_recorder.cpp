#include "features/recording/meeting_audio_recorder.h"

#include "core/diag/diag.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/owner_only.h"
#include "core/platform/platform_registry.h"
#include "core/util/async.h"
#include "core/util/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr auto kTag = "record"_L1;

QString errorText(const std::exception& e)
{
    if (const auto* http = dynamic_cast<const HttpClientException*>(&e))
        return http->message();
    return QString::fromUtf8(e.what());
}

// A non-empty text under `key` of an object answer.
std::optional<QString> textOf(const HttpResponse& answer, const QString& key)
{
    const QJsonValue value = answer.data.toObject().value(key);
    if (!answer.data.isObject() || !value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

MeetingAudioRecorder::MeetingAudioRecorder(QString language, QString meetingId, QString serverBase,
                                           QString speakerName, TokenReader readToken, Platform platform,
                                           QObject* parent)
    : QObject(parent)
    , _language(std::move(language))
    , _meetingId(std::move(meetingId))
    , _serverBase(std::move(serverBase))
    , _speakerName(std::move(speakerName))
    , _readToken(std::move(readToken))
    , _audioRecorder(platform.audioRecorder ? platform.audioRecorder
                                            : PlatformRegistry::instance().get<AudioRecorder>())
    , _clock(platform.clock ? platform.clock : &Clock::system())
    , _folder(platform.folder.isEmpty() ? QDir::tempPath() : platform.folder)
{
}

MeetingAudioRecorder::~MeetingAudioRecorder()
{
    dispose();
}

QString MeetingAudioRecorder::chunkFileName(const QString& speakerName, qint64 msSinceEpoch)
{
    QString speaker;
    for (const QChar c : speakerName) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
            u == '-')
            speaker.append(c);
    }
    if (speaker.isEmpty())
        speaker = u"speaker"_s;
    return u"meetingrec_"_s + speaker + u'_' + QString::number(msSinceEpoch) + u".m4a"_s;
}

QString MeetingAudioRecorder::utcText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QStringList MeetingAudioRecorder::keptChunks() const
{
    QStringList paths;
    for (const Kept& kept : _kept)
        paths << kept.path;
    return paths;
}

QCoro::Task<bool> MeetingAudioRecorder::start()
{
    if (_active || _disposed)
        co_return _active;
    const QPointer<MeetingAudioRecorder> self(this);
    try {
        const std::shared_ptr<AudioRecorder> recorder = _audioRecorder;
        if (!recorder || !co_await recorder->hasPermission()) {
            if (self)
                diag(kTag, u"skip"_s, u"no microphone permission"_s);
            co_return false;
        }
        if (!self || _disposed)
            co_return false;
        if (!co_await _startSegment())
            co_return false;
        if (!self || _disposed)
            co_return false;
        _active = true;
        _rotationTimer = _clock->createTimer(this);
        connect(_rotationTimer, &ClockTimer::timeout, this, [this] { spawn(_rotate()); });
        _rotationTimer->start(kChunkLength);
        diag(kTag, u"start"_s,
             u"speaker="_s + _speakerName + u" server="_s + _serverBase + u" lang="_s + _language +
                 u" chunk="_s + QString::number(kChunkLength.count()) + u's');
        co_return true;
    } catch (const std::exception& e) {
        if (!self)
            co_return false;
        diag(kTag, u"start.FAIL"_s, errorText(e) + u" (meeting continues; recording off)"_s);
        _active = false;
        co_return false;
    }
}

QCoro::Task<bool> MeetingAudioRecorder::_startSegment()
{
    const QString path = _folder + u'/' + chunkFileName(_speakerName, _clock->now().toMSecsSinceEpoch());
    _currentPath = path;
    _chunkStartUtc = _clock->now().toUTC();
    try {
        // Meeting audio: readable by its owner only, from the moment the file exists.
        if (!OwnerOnly::makeFile(path))
            throw std::runtime_error("cannot create " + path.toStdString());
        const std::shared_ptr<AudioRecorder> recorder = _audioRecorder;
        co_await recorder->start(path, kBitRate, kSampleRate, kChannels);
        co_return true;
    } catch (const std::exception& e) {
        diag(kTag, u"segment.start.FAIL"_s, errorText(e));
        co_return false;
    }
}

QCoro::Task<std::optional<QString>> MeetingAudioRecorder::_stopSegment()
{
    const std::optional<QString> current = _currentPath;
    try {
        const std::shared_ptr<AudioRecorder> recorder = _audioRecorder;
        co_return co_await recorder->stop();
    } catch (const std::exception& e) {
        diag(kTag, u"stop.FAIL"_s, errorText(e));
        co_return current;
    }
}

QCoro::Task<> MeetingAudioRecorder::_rotate()
{
    if (!_active || _rotationDone)
        co_return;
    const QPointer<MeetingAudioRecorder> self(this);
    const Deferred<void> done;
    _rotationDone = done;
    const std::optional<QString> path = _currentPath;
    const std::optional<QDateTime> start = _chunkStartUtc;
    co_await _stopSegment();
    if (!self)
        co_return;
    // A stop that came meanwhile ends the recording here: no further chunk is started.
    if (!_active || _disposed) {
        _currentPath.reset();
    } else if (!co_await _startSegment()) {
        if (!self)
            co_return;
        if (_rotationTimer)
            _rotationTimer->stop();
        _active = false;
        _currentPath.reset();
    }
    if (!self)
        co_return;
    _chunkCount += 1;
    _rotationDone.reset();
    done.resolve();
    if (path && start) {
        diag(kTag, u"rotate"_s, u"chunk #"_s + QString::number(_chunkCount) + u" closed; uploading"_s);
        spawn([](QPointer<MeetingAudioRecorder> self, QString path, QDateTime start) -> QCoro::Task<> {
            if (self)
                co_await self->_retryKept();
            if (self)
                co_await self->_uploadFile(path, start);
        }(self, *path, *start));
    }
}

QCoro::Task<> MeetingAudioRecorder::stopAndUpload()
{
    const QPointer<MeetingAudioRecorder> self(this);
    if (!_active && !_rotationDone)
        co_return;
    _active = false;
    if (_rotationTimer)
        _rotationTimer->stop();
    if (_rotationDone) {
        // The rotation sees the stop once its chunk is closed, uploads it and starts none after it.
        const Deferred<void> rotation = *_rotationDone;
        co_await rotation;
        if (!self)
            co_return;
        co_await _retryKept();
        co_return;
    }
    const std::optional<QDateTime> start = _chunkStartUtc;
    const std::optional<QString> stopped = co_await _stopSegment();
    if (!self)
        co_return;
    co_await _retryKept();
    if (!self)
        co_return;
    co_await _uploadFile(stopped ? stopped : _currentPath, start);
}

void MeetingAudioRecorder::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    _active = false;
    if (_rotationTimer)
        _rotationTimer->stop();
    _audioRecorder.reset();
}

QCoro::Task<> MeetingAudioRecorder::_retryKept()
{
    const QPointer<MeetingAudioRecorder> self(this);
    const QList<Kept> kept = std::exchange(_kept, {});
    for (const Kept& chunk : kept) {
        diag(kTag, u"upload.retry"_s,
             u"file="_s + chunk.path + u" try="_s + QString::number(chunk.tries + 1));
        const Upload outcome = co_await _send(chunk.path, chunk.start);
        if (!self)
            co_return;
        if (outcome == Upload::Failed && chunk.tries + 1 < kUploadTries)
            _kept.append(Kept{chunk.path, chunk.start, chunk.tries + 1});
    }
}

QCoro::Task<> MeetingAudioRecorder::_uploadFile(std::optional<QString> path, std::optional<QDateTime> start)
{
    if (!path || path->isEmpty() || !QFileInfo::exists(*path)) {
        diag(kTag, u"no-file"_s, u"nothing recorded for this chunk"_s);
        co_return;
    }
    const QPointer<MeetingAudioRecorder> self(this);
    const QDateTime when = start ? *start : _clock->now().toUTC();
    const Upload outcome = co_await _send(*path, when);
    if (self && outcome == Upload::Failed)
        _kept.append(Kept{*path, when, 1});
}

QCoro::Task<MeetingAudioRecorder::Upload> MeetingAudioRecorder::_send(QString path, QDateTime start)
{
    const QPointer<MeetingAudioRecorder> self(this);
    const qint64 size = QFileInfo(path).size();
    diag(kTag, u"saved"_s, u"file="_s + path + u" bytes="_s + QString::number(size));
    if (size < kMinUploadBytes) {
        diag(kTag, u"upload.skip"_s, u"chunk too small — mic likely held by the call; kept locally"_s);
        co_return Upload::Skipped;
    }
    try {
        // Awaited as a statement of its own: inside ?: the compiler frees the token twice.
        QString token;
        if (_readToken)
            token = co_await _readToken();
        if (!self)
            co_return Upload::Skipped;
        if (token.isEmpty() || _serverBase.isEmpty()) {
            diag(kTag, u"upload.skip"_s, u"no token or server url; kept locally"_s);
            co_return Upload::Skipped;
        }
        if (!_sessionId) {
            const std::optional<QString> resolved = co_await _resolveSession(token);
            if (!self)
                co_return Upload::Skipped;
            if (!resolved) {
                diag(kTag, u"upload.skip"_s, u"no recording session; kept locally"_s);
                co_return Upload::Failed;
            }
            _sessionId = resolved;
        }
        const QString session = *_sessionId;
        const std::shared_ptr<HttpClient> client = _client(token);
        const QueryParameters query{{u"language"_s, _language},
                                    {u"sessionId"_s, session},
                                    {u"speakerName"_s, _speakerName},
                                    {u"recordedStartUtc"_s, utcText(start)}};
        HttpRequest request =
            client->makeRequest("POST", u"/api/meetings/"_s + _meetingId + u"/ai-recording-tracks"_s, query);
        const QString fileName = path.section(u'/', -1);
        request.multipart = QList<MultipartField>{MultipartField::fileOnDisk(u"file"_s, path, fileName)};
        const HttpResponse answer = co_await client->send(std::move(request));
        if (!self)
            co_return Upload::Done;
        diag(kTag, u"upload"_s, u"session="_s + session + u" -> HTTP "_s + QString::number(answer.status));
        // The server has the audio now: nothing of the meeting stays on this device.
        QFile::remove(path);
        co_return Upload::Done;
    } catch (const std::exception& e) {
        if (self)
            diag(kTag, u"upload.FAIL"_s, errorText(e) + u" (kept locally at "_s + path + u')');
        co_return Upload::Failed;
    }
}

std::shared_ptr<HttpClient> MeetingAudioRecorder::_client(const QString& token) const
{
    // A client of its own: none of the shared client's headers, status rules or cache.
    HttpClientOptions options;
    options.baseUrl = QUrl(_serverBase);
    options.connectTimeout = kConnectTimeout;
    options.receiveTimeout = kReceiveTimeout;
    options.headers = {{"Authorization", "Bearer " + token.toUtf8()}};
    options.validateStatus = [](int status) { return status >= 200 && status <= 299; };
    options.clock = _clock;
    return HttpClient::create(options);
}

QCoro::Task<std::optional<QString>> MeetingAudioRecorder::_resolveSession(QString token)
{
    const std::shared_ptr<HttpClient> client = _client(token);
    const QString base = u"/api/meetings/"_s + _meetingId + u"/ai-recording-sessions"_s;
    try {
        const HttpResponse active = co_await client->get(base + u"/active"_s);
        if (const std::optional<QString> id = textOf(active, u"sessionId"_s))
            co_return id;
    } catch (const std::exception& e) {
        diag(kTag, u"session.active"_s, errorText(e));
    }
    try {
        const HttpResponse created = co_await client->post(base);
        if (const std::optional<QString> id = textOf(created, u"id"_s))
            co_return id;
    } catch (const std::exception& e) {
        diag(kTag, u"session.create"_s, errorText(e) + u" (only the organiser can open a session)"_s);
    }
    co_return std::nullopt;
}

} // namespace quorvel
