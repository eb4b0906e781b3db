# The warnings every target of ours is built with; ZUV_WERROR (on in CI) makes them errors.
option(ZUV_WERROR "Treat compiler warnings as errors" OFF)
# Designated initialisers leave the other fields at their defaults on purpose.
add_compile_options(-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wno-missing-field-initializers)
if(ZUV_WERROR)
    add_compile_options(-Werror)
endif()
