#pragma once

#include "platform/KTWeakDelegate.h"

#include <QtGlobal>

// Told when the student has chosen another interface language in the switch.
class KTLanguageSwitchViewDelegate : public KTDelegate {
public:
    // `language`: 0 simplified Chinese, 1 Japanese, 2 English; already stored when this runs.
    virtual void languageChanged(quint64 language) = 0;
};
