# Settings of the implementation. Stored files depend on these values: every build that must
# read the same files uses the same ones. They are not protection and are never shown.
set(TARVONEL_PROGRAM_KEY "Vq7#Lm2@Rz9!Kp4&Wx6^Tn3*Hs8" CACHE STRING "Key string that wraps the record key of every card")
set(TARVONEL_WEB_SITE "https://www.tarvonel.example" CACHE STRING "Address of the product's web site (https)")
set(TARVONEL_ENCODED_STREAM_KEY "73" CACHE STRING "Key byte of the encoded file stream (0-255)")

if(NOT TARVONEL_ENCODED_STREAM_KEY MATCHES "^[0-9]+$" OR TARVONEL_ENCODED_STREAM_KEY GREATER 255)
    message(FATAL_ERROR "TARVONEL_ENCODED_STREAM_KEY must be a number from 0 to 255")
endif()
foreach(setting TARVONEL_PROGRAM_KEY TARVONEL_WEB_SITE)
    if(${setting} MATCHES "[\"\\\\]")
        message(FATAL_ERROR "${setting} must not contain quotes or backslashes")
    endif()
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/../src/platform/Settings.h.in
               ${CMAKE_BINARY_DIR}/generated/platform/Settings.h @ONLY)
