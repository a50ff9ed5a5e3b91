#pragma once

#include <QtGlobal>

// A run of list positions: `length` entries starting at index `location`.
struct KTRange {
    quint64 location = 0;
    quint64 length = 0;

    friend bool operator==(const KTRange &, const KTRange &) = default;
};
