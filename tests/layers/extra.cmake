# The folders of src/ include downward only; SDL, emscripten and Box2D stay in the backends.
add_test(NAME layers.includes COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers.sh ${PROJECT_SOURCE_DIR}/src)
