# JUCE 8.0.12's framework faults, mended in patched copies of its modules (see
# cmake/PatchedJuceModule.cmake); each patch's first lines say what it mends and why.
# Patch files named here are read from this folder.
