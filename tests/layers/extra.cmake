# The folders of src/ include downward only; SDL, emscripten and Box2D stay in the backends.
add_test(NAME layers.includes COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers.sh ${PROJECT_SOURCE_DIR}/src)
# The check itself, on small trees that each break the layers in one way.
add_test(NAME layers.catches COMMAND ${PROJECT_SOURCE_DIR}/tests/layers/catches.sh ${PROJECT_SOURCE_DIR}/scripts/check-layers.sh)
