#include "KTBundle.h"

// Stand-in until the text lookup lands: every key reads as itself.
QString KTLocalizedString(const QString &key)
{
    return key;
}
