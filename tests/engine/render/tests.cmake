# The render tests write their own PNG files (grey, palette, 16-bit ...)
# through libpng to check the decoder.
find_package(PNG REQUIRED)
target_link_libraries(${exe} PRIVATE PNG::PNG)
# The TIFF cases are written through libtiff.
find_package(TIFF REQUIRED)
target_link_libraries(${exe} PRIVATE TIFF::TIFF)
