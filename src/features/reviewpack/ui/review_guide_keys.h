#pragma once

#include "core/guide/guide_key.h"

namespace quorvel {

// The controls the reader's page guide points at; the annotation toolbar attaches them.
struct ReviewGuideKeys {
    GuideKey toolbar;
    GuideKey highlight;
    GuideKey draw;
    GuideKey sticky;
    GuideKey action;
    GuideKey sign;
};

} // namespace quorvel
