# Cross build for armv7 with Debian's cross compiler and multiarch (armhf) packages;
# programs and tests run under qemu-user (scripts/run-arm-tests.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(PKG_CONFIG_EXECUTABLE arm-linux-gnueabihf-pkg-config CACHE FILEPATH "")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-arm)
set(ZARNET_TARGET_JAVA_HOME /usr/lib/jvm/java-17-openjdk-armhf CACHE PATH "")
