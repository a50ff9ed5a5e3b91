/*
 * Hands out one process-wide XYSettings, created on first use and never deleted.
 */
#include <XYLinkSDK/XYSettings.h>

XYSettings *XYSettings::sharedXYSettings()
{
    static XYSettings *settings = new XYSettings;
    return settings;
}
