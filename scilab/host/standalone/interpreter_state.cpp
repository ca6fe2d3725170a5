// The interpreter state that the host interface exposes as C globals.
#include "host_state.h"

#define HOST_EXPORT_DATA __attribute__((visibility("default")))

extern "C" {
HOST_EXPORT_DATA struct host_com com_ = {0, 0, 0};
HOST_EXPORT_DATA struct host_intersci intersci_ = {0, {0, 0, 0}};
HOST_EXPORT_DATA char stack_[standalone::detail::data_area_bytes];
HOST_EXPORT_DATA struct host_api_context *pvApiCtx = nullptr;
}
