#pragma once

#include <QByteArray>

namespace quorvel {

// A believable board pack of `pageCount` A4 pages drawn here (a cover, the agenda, papers in English
// with an Arabic summary), for the kit gallery's PDF viewer and the PDF benchmark.
QByteArray sampleBoardPack(int pageCount);

} // namespace quorvel
