# The page list (model and view) as a library of its own until the ui library takes it in.
add_library(kestrov_pagelist STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PageList.h
    ${CMAKE_CURRENT_LIST_DIR}/PageList.cpp)
target_include_directories(kestrov_pagelist PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kestrov_pagelist PUBLIC kestrov_core Qt6::Widgets)
