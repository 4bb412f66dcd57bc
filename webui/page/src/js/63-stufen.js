// Stages of the creature's life by level: the label reads them, the creature is built by them.

const STAGE = ['EGG', 'BABY', 'KID', 'TEEN', 'UNC', 'GROWN', 'GRAMPS'];
const STAGE_LVL = [0, 1, 8, 16, 24, 32, 40];
const STAGE_BILD = [0, 1, 2, 3, 4, 4, 5];

function stageOf(level) {
  if (!(level > 0)) return 0;
  let s = 0;
  for (let i = 1; i < STAGE_LVL.length; i++) if (level >= STAGE_LVL[i]) s = i;
  return s;
}

SLOT.stufeVon = stageOf;
SLOT.stufenName = l => STAGE[stageOf(l)];

Object.assign(PRUEFEN, { STAGE, STAGE_LVL, STAGE_BILD, stageOf });
