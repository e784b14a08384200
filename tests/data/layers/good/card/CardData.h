#pragma once
#include "platform/SecureString.h"
#include "card/KeyStore.h"
