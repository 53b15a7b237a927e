# Read by cpack (CPACK_PROJECT_CONFIG_FILE): the tool's package keeps the project's description,
# which the component packages would otherwise leave it without.
set(CPACK_COMPONENT_CIRCLES_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
