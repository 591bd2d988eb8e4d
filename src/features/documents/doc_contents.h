#pragma once

#include "features/documents/doc_file.h"
#include "features/documents/doc_folder.h"

#include <QJsonValue>
#include <QList>

namespace quorvel {

// One level of the library tree as the folder listing returns it, in the server's order.
struct DocContents {
    QList<DocFolder> folders;
    QList<DocFile> files;

    // Any decoded answer of the listing. The listing may come wrapped in "data", "contents" or
    // "snapshot", looked for only when the answer itself has neither "folders" nor "files".
    static DocContents from(const QJsonValue& body);
};

} // namespace quorvel
