#include "app/start.h"
#include "platform/host/web/web_host.h"

namespace {

// The browser build runs on the page alone.
const host::Backend hosts[] = {
    {nullptr, nullptr, host::web::makeHost},
};

}  // namespace

int main(int argc, char** argv) { app::run(argc, argv, hosts); }
