// A library with one export of the right kind of name and none of the six a plug-in needs.
extern "C" __attribute__((visibility("default"))) int FinaleExtensionVersionTypo(int version) {
  return version;
}
