# Settings of the implementation. Stored files depend on these values: every build that must
# read the same files uses the same ones. They are not protection and are never shown.
set(TARVONEL_PROGRAM_KEY "Vq7#Lm2@Rz9!Kp4&Wx6^Tn3*Hs8" CACHE STRING "Key string that wraps the record key of every card")
set(TARVONEL_WEB_SITE "https://www.tarvonel.example" CACHE STRING "Address of the product's web site (https)")
set(TARVONEL_UPDATE_SERVER "https://www.tarvonel.example" CACHE STRING "Base address of the update server (https)")
# Windows-1252 bytes in hexadecimal: the built-in anti-brute-force string of a new options file.
set(TARVONEL_ANTI_BRUTE_FORCE_HEX "20553a7848ee4244d4a75ee26e252c303c6dc927f4de322d323139332d35362d31352d352d332d342d332d362d362d372d322d362d37312d31"
    CACHE STRING "The built-in anti-brute-force string, as Windows-1252 bytes in hexadecimal")
# Windows-1252 text: the ZIP password of the archive a file is compressed into before it is encrypted.
set(TARVONEL_ARCHIVE_PASSWORD "hK4%Tq8!Zr2#Wm6" CACHE STRING "The program-wide password of the pre-compression archive")
set(TARVONEL_ENCODED_STREAM_KEY "73" CACHE STRING "Key byte of the encoded file stream (0-255)")
# Ed25519 public key (32 bytes in hexadecimal) that every release's manifest must be signed with; its
# private key is kept by the maker, outside the repository.
set(TARVONEL_RELEASE_PUBLIC_KEY "8f22c5f4d47b8a3cd1aba1dd50f942a327a23f44d68ca4a365d578e9d7ea3de9"
    CACHE STRING "Ed25519 public key of the releases, 64 hexadecimal digits")

if(NOT TARVONEL_ENCODED_STREAM_KEY MATCHES "^[0-9]+$" OR TARVONEL_ENCODED_STREAM_KEY GREATER 255)
    message(FATAL_ERROR "TARVONEL_ENCODED_STREAM_KEY must be a number from 0 to 255")
endif()
if(NOT TARVONEL_RELEASE_PUBLIC_KEY MATCHES "^[0-9a-fA-F]+$")
    message(FATAL_ERROR "TARVONEL_RELEASE_PUBLIC_KEY must be 64 hexadecimal digits")
endif()
string(LENGTH "${TARVONEL_RELEASE_PUBLIC_KEY}" TARVONEL_RELEASE_PUBLIC_KEY_LENGTH)
if(NOT TARVONEL_RELEASE_PUBLIC_KEY_LENGTH EQUAL 64)
    message(FATAL_ERROR "TARVONEL_RELEASE_PUBLIC_KEY must be 64 hexadecimal digits")
endif()
foreach(setting TARVONEL_PROGRAM_KEY TARVONEL_ARCHIVE_PASSWORD TARVONEL_WEB_SITE TARVONEL_UPDATE_SERVER)
    if(${setting} MATCHES "[\"\\\\]")
        message(FATAL_ERROR "${setting} must not contain quotes or backslashes")
    endif()
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/../src/platform/Settings.h.in
               ${CMAKE_BINARY_DIR}/generated/platform/Settings.h @ONLY)
