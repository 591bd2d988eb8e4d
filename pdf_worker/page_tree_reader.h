#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>

#include <optional>

class QPDF;

namespace quorvel {

// Every page's size in points as PDFium gives it (see readPageSizes), read straight from the bytes of
// the page tree's objects at the offsets qpdf has found for them, without qpdf building its objects:
// that costs about ten microseconds a page, the reading here well under one.
//
// Only a plain tree is read: every node and page an uncompressed object reached once, its boxes
// arrays of four numbers, its rotation a number, written directly in the node. Anything else (an
// object in an object stream, a box by reference, a node reached twice, a page tree that contains
// itself, a name with escapes) gives nothing, and the caller reads the tree with qpdf, whose checks
// then decide, as for any document.
std::optional<QList<QSizeF>> readPlainPageTree(const QByteArray& bytes, QPDF& pdf);

// The same without qpdf, for a document written in one go: one cross-reference table at the offset
// "startxref" names (no earlier sections, no cross-reference streams, no encryption), every entry of it
// in the table's strict form, and the catalog and tree as above. Anything else gives nothing, and the
// caller has qpdf read the document. Since every object the tree is read from is checked at the offset
// the table gives, a tree read here is what any reader of that table finds.
std::optional<QList<QSizeF>> readPlainDocument(const QByteArray& bytes);

} // namespace quorvel
