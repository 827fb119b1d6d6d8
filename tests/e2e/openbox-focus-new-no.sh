#!/bin/sh
# openbox with a configuration of its own, in which new windows get no focus.
exec openbox --sm-disable --config-file "$(cd "$(dirname "$0")" && pwd)/openbox-focus-new-no.xml"
