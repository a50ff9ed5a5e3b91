// The update server's answer to the update check, and the package address the launch reads.
#include "update/KTUpdateCheckResult.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<KTUpdateCheckResult> result = KTUpdateCheckResult::fromBody(body);
    if (!result)
        return 0;
    if (result->answered != (result->code == 200))
        __builtin_trap();
    const QUrl url = result->launchUrl();
    if (!url.isEmpty() && (url.isRelative() || url.host().isEmpty()))
        __builtin_trap(); // a launch address is always absolute, with a host
    return 0;
}
