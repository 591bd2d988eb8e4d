/*
 * Cuts a multipart body into parts by walking from one boundary delimiter to the next. The
 * boundary comes from the Content-Type header through the same parameter reader that later
 * extracts the field and file names from a part's Content-Disposition. The walk ends at the
 * closing delimiter or at the first malformed part, keeping what was gathered before it.
 */
#include "org_server/multipart_parser.h"

namespace quorvel {

namespace {

// The value of `name=` in a header such as `form-data; name="file"; filename="a.pdf"`.
QByteArray headerParameter(const QByteArray& header, QByteArrayView name)
{
    // With no semicolon the index is -1, the loop is skipped and the result is empty.
    qsizetype i = header.indexOf(';');
    while (i >= 0 && i < header.size()) {
        ++i;
        while (i < header.size() && header.at(i) == ' ')
            ++i;
        const qsizetype eq = header.indexOf('=', i);
        if (eq < 0)
            return {};
        const QByteArray key = header.mid(i, eq - i).trimmed();
        qsizetype end;
        QByteArray value;
        if (eq + 1 < header.size() && header.at(eq + 1) == '"') {
            end = eq + 2;
            // Semicolons inside quotes belong to the value, and a backslash makes the next
            // character literal: "a\"b;c" yields a"b;c.
            while (end < header.size() && header.at(end) != '"') {
                if (header.at(end) == '\\' && end + 1 < header.size())
                    ++end;
                value.append(header.at(end));
                ++end;
            }
            end = header.indexOf(';', end);
        } else {
            end = header.indexOf(';', eq + 1);
            value = header.mid(eq + 1, end < 0 ? -1 : end - eq - 1).trimmed();
        }
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
        i = end;
    }
    return {};
}

} // namespace

QList<MultipartPart> parseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    if (!contentType.trimmed().toLower().startsWith("multipart/"))
        return {};
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty())
        return {};

    const QByteArray delimiter = "--" + boundary;
    QList<MultipartPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            break;
        pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0)
            break;
        // The CRLF before a delimiter belongs to the delimiter, so it is left out of the body. A
        // part with no delimiter after it is dropped as incomplete.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            break;

        MultipartPart part;
        // Splitting at LF leaves a CR on the line, which trimmed() removes.
        for (const QByteArray& line : body.mid(pos, headersEnd - pos).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon > 0)
                part.headers.append({trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed()});
        }
        const QByteArray disposition = part.header("Content-Disposition");
        part.name = QString::fromUtf8(headerParameter(disposition, "name"));
        part.fileName = QString::fromUtf8(headerParameter(disposition, "filename"));
        part.contentType = part.header("Content-Type");
        part.body = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Skips the CRLF to land on the delimiter's dashes, which the loop then steps over.
        pos = next + 2;
    }
    return parts;
}

} // namespace quorvel
