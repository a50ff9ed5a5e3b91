#pragma once

#include "platform/KTWeakDelegate.h"

#include <QString>

class KTSecureTextField;

// Hears what the student does in a KTSecureTextField: each edit (`textField`, with the whole
// current text), Return (`editFinished`) and Tab (`tabTextField`). Edits made in code are not
// reported.
class KTSecureTextFieldDelegate : public KTDelegate {
public:
    virtual void textField(KTSecureTextField *textField, const QString &text) = 0;
    virtual void editFinished() = 0;
    virtual void tabTextField(KTSecureTextField *textField) = 0;
};
