#pragma once

#include "platform/KTWeakDelegate.h"

#include <QString>

// What the voice recorder tells the page that opened it.
class KTQRecordViewControllerDelegate : public KTDelegate {
public:
    // The student saved a recording; `path` is its WAV file.
    virtual void saveReord(const QString &path) = 0;
    // The recorder was closed without saving.
    virtual void closeRecord() = 0;
};
