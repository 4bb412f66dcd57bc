// The LCD overlay once the page is built (the start started the drawing loop); the generator and
// renderer join the inspection hooks.

drawAllLCD();

Object.assign(window.__vorna, {
  mul, H, H_, rnd, vnoise, stageOf, STAGE, STAGE_LVL, STAGE_BILD, MODES, ART_NAMEN, hSaat, neueKobbelSaat, famVon, lookMi,
  kapselSaat, kobbelWahl, kanonSaat, build, gesichtTeile, gesichtPlatz, gesichtFehler, gesichtLoesen, kobbelBauen, kobbelMelden, KOBBEL,
  RETRO, retroPitch, camFor, tex, rasterTri, buildWorld, retroWorld, weltStatik, weltBild, weltBoe, skyFX, himmelSchritt, HIMMEL,
  quant, ausgabeTabelle, farbeNachTabelle, wandle, shadeW, reissen, drawRetro, drawAllLCD, weltZeichnen, vornaSichtbar,
  schleifeStart, schleifeStopp, SCHLEIFE, WELT, HINTERGRUND,
});
