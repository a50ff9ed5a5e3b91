#include "XYLinkUtilDelegate.h"

namespace {
std::shared_ptr<const char> newLifeToken()
{
    return std::make_shared<const char>('\0');
}
} // namespace

XYLinkUtilDelegate::XYLinkUtilDelegate()
    : m_lifeToken(newLifeToken())
{
}

XYLinkUtilDelegate::XYLinkUtilDelegate(const XYLinkUtilDelegate &)
    : m_lifeToken(newLifeToken())
{
}

XYLinkUtilDelegate &XYLinkUtilDelegate::operator=(const XYLinkUtilDelegate &)
{
    // Each object keeps its own token: assignment does not make one delegate outlive another.
    return *this;
}

XYLinkUtilDelegate::~XYLinkUtilDelegate() = default;

void XYLinkUtilDelegate::microphoneDisabled(bool) {}

bool XYLinkUtilDelegate::respondsToMicrophoneDisabled() const
{
    return false;
}
