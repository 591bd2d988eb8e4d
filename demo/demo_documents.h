#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The demo organisation's document library (documents/library.json), kept in memory for the run: the
// folders and files of Northwind's two companies and the shared library, with their versions, access
// grants and audit trails. Every write of the library changes what the next read gives. The listing
// follows the company the client selects ("X-Company-Id"): that company's items and the shared ones.
class DemoDocuments {
public:
    using FileReader = std::function<QByteArray(const QString& file)>;

    // read: a data file with its tokens filled in; readRaw: a data file's bytes as they are (pictures).
    DemoDocuments(TestOrgServer& server, FileReader read, FileReader readRaw);

    // Writes the library's large files (an ≈80 MB PDF whose download shows progress) to disk now;
    // otherwise each is written when it is first asked for. The demo program calls it at start.
    void prepareLargeFiles();

    // The library as it now stands, for tests of the write flows.
    const QList<QJsonObject>& folders() const { return _folders; }
    const QList<QJsonObject>& files() const { return _files; }
    const QJsonObject* file(const QString& id) const;
    const QJsonObject* folder(const QString& id) const;
    QJsonArray grantsOf(const QString& kind, const QString& id) const;

private:
    using Handler = TestResponse (DemoDocuments::*)(const RecordedRequest&);
    void _route(const QByteArray& method, const QString& path, Handler handler);

    TestResponse _contents(const RecordedRequest& r);
    TestResponse _preview(const RecordedRequest& r);
    TestResponse _file(const RecordedRequest& r);
    TestResponse _versions(const RecordedRequest& r);
    TestResponse _permissions(const RecordedRequest& r);
    TestResponse _auditTrail(const RecordedRequest& r);
    TestResponse _deleteFile(const RecordedRequest& r);
    TestResponse _deleteFolder(const RecordedRequest& r);
    TestResponse _changeStatus(const RecordedRequest& r);
    TestResponse _copyFile(const RecordedRequest& r);
    TestResponse _moveFile(const RecordedRequest& r);
    TestResponse _renameFile(const RecordedRequest& r);
    TestResponse _renameFolder(const RecordedRequest& r);
    TestResponse _moveFolder(const RecordedRequest& r);
    TestResponse _createFolder(const RecordedRequest& r);
    TestResponse _upload(const RecordedRequest& r);
    TestResponse _replaceVersion(const RecordedRequest& r);
    TestResponse _restoreVersion(const RecordedRequest& r);
    TestResponse _grant(const RecordedRequest& r);
    TestResponse _revoke(const RecordedRequest& r);

    QJsonObject* _findFile(const QString& id);
    QJsonObject* _findFolder(const QString& id);
    // The file a file id or one of its version ids names, with that version's number (0 for the file).
    QJsonObject* _fileOfVersion(const QString& id, int* versionNumber);
    bool _isInside(const QString& folderId, const QString& ancestorId) const;
    // The bytes a file (at one of its versions) is shown or downloaded as.
    QByteArray _bytesOf(const QJsonObject& file, int versionNumber, bool original) const;
    // viewOnly: the member may only view and download, whatever the file's own flags say.
    QJsonObject _listed(const QJsonObject& file, bool viewOnly = false) const;
    void _audit(const QString& kind, const QString& id, const QString& action);
    // A large file's PDF as it is stored, written on first need: read from disk piece by piece while it
    // is sent. None when the file is not a large one at that version (an uploaded version has its bytes).
    std::optional<TestResponse> _largeAnswer(const QJsonObject& file, int versionNumber);
    QString _largeFile(const QJsonObject& file);
    QString _newId(const QString& prefix);

    TestOrgServer& _server;
    FileReader _read;
    FileReader _readRaw;
    QList<QJsonObject> _folders;
    QList<QJsonObject> _files;
    // Per folder id.
    QHash<QString, QJsonArray> _folderGrants;
    QHash<QString, QJsonArray> _folderAudit;
    // Sign-in tokens of members who may only view and download library files.
    QStringList _viewOnlyTokens;
    int _created = 0;
};

} // namespace quorvel
