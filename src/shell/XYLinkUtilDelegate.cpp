/*
 * Defaults for the optional operation: it ignores the call and answers that it is not taken.
 */
#include "XYLinkUtilDelegate.h"

void XYLinkUtilDelegate::microphoneDisabled(bool) {}

bool XYLinkUtilDelegate::respondsToMicrophoneDisabled() const
{
    return false;
}
