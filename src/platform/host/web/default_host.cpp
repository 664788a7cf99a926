#include "platform/host/web/web_host.h"

// The viewer in the browser runs on the page.
host::Host* host::makeDefault() { return new host::web::WebHost; }
