'use strict';

// The native module loads libPlendaWidgetBridge.dylib from this same folder.
module.exports = require('./ferrow.node');
