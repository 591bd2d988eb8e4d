#pragma once

// What the repository tests share: they drive every operation of a repository from one table, each row
// an operation's name, the test server's answer and the result the repository makes of it.
//
//   _server->route(e.method, e.pattern, [&](const RecordedRequest&) { return tableAnswer(status, body); });
//   QCOMPARE(outcomeOf(perform(&repo, op)), expected);

#include "org_server/test_response.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>

namespace quorvel::testing {

// Where an operation of the table is sent: the test server's route pattern and, for tables that check
// how ids are encoded, the path as it goes on the wire.
struct Endpoint {
    QByteArray method;
    QString pattern;
    QByteArray rawPath = {};
};

// The endpoint of `op`; a table row naming an operation the test does not know stops the test.
Endpoint endpointIn(const QHash<QString, Endpoint>& endpoints, const QString& op);

// The answer of a table row: a null body is none, "text:…" plain text, "html:…" a web page, "bytes:…"
// a file of `fileType`, anything else JSON.
TestResponse tableAnswer(int status, const QByteArray& body, const QByteArray& fileType = "application/pdf");

// What an operation ended with, in one line: its own description of its result, or "error: <text>"
// for a refusal the repository words, "access denied", or "client error: <kind>" for a failure of the
// client. Other exceptions pass through.
QString outcomeOf(QCoro::Task<QString> operation);

} // namespace quorvel::testing
