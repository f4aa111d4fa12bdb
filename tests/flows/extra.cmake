# Player paths through the screens that once went wrong, each a script whose
# checks must hold.
file(GLOB FLOW_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.txt)
foreach(script ${FLOW_SCRIPTS})
  get_filename_component(flow ${script} NAME_WE)
  twinkiss_script_test(flow.${flow} ${script})
endforeach()
