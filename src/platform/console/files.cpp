/*
 * Asks the current host for its files root on each call, caching nothing here.
 */
#include "platform/console/console.h"
#include "platform/host/host.h"

std::string filesroot() { return host::current().filesRoot(); }
