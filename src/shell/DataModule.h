#pragma once

#include "card/KeyStore.h"
#include "ui/NivloEdit.h"
#include "crypto/StringCipher.h"
#include "platform/RandomSource.h"

namespace tarvonel {

// The shared components of the program: the held keys and the string ciphers of the masked fields.
// The block ciphers are made for each file operation and wiped after it.
class TModulo1
{
public:
    explicit TModulo1(RandomSource& random = systemRandom())
        : random(random), keys(random), Rdl(cmCBC, ks256, random), Nivlo(cmCBC, ks256, random), nivloKey(random)
    {
    }

    RandomSource& random;
    KeyStore keys;
    TLbRijndael Rdl;           // hidden text of the masked secret fields
    TLbRijndael Nivlo;         // the masked test field of the "Nivlo" tab
    NivloKeyMaterial nivloKey; // the rolling key material of the masked fields
};

} // namespace tarvonel
