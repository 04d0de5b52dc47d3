#pragma once
// BSIM4 (model types 39 NMOS and 40 PMOS, DeviceKind Bsim4Mosfet): the slots of the model
// value array and the instance record. Plain data: the builder fills the instance values
// with their given marks, the model check their defaults, modes and internal nodes; the
// set-up and load read them.
#include <cstdint>

#include "devices/device_list.h"

namespace qv {

// ---- Model values: the 685 parameters in table order, then the derived values ----
enum Bsim4Slot : int {
  kB4Level = 0, kB4TMeasured = 1, kB4TAbs = 2, kB4TRelGlobal = 3, kB4TRelLocal = 4, kB4Nlev = 5,
  kB4Gdsnoi = 6, kB4Em = 7, kB4Ef = 8, kB4Mobmod = 9, kB4Capmod = 10, kB4Diomod = 11, kB4Trnqsmod = 12,
  kB4Acnqsmod = 13, kB4Fnoimod = 14, kB4Tnoimod = 15, kB4Rdsmod = 16, kB4Rbodymod = 17, kB4Rgatemod = 18,
  kB4Permod = 19, kB4Geomod = 20, kB4Igcmod = 21, kB4Igbmod = 22, kB4Binunit = 23, kB4Paramchk = 24,
  kB4Version = 25, kB4Toxe = 26, kB4Toxp = 27, kB4Toxm = 28, kB4Dtox = 29, kB4Epsrox = 30, kB4Cdsc = 31,
  kB4Cdscb = 32, kB4Cdscd = 33, kB4Cit = 34, kB4Nfactor = 35, kB4Xj = 36, kB4Vsat = 37, kB4At = 38,
  kB4A0 = 39, kB4Ags = 40, kB4A1 = 41, kB4A2 = 42, kB4Keta = 43, kB4Nsub = 44, kB4Ndep = 45, kB4Nsd = 46,
  kB4Phin = 47, kB4Ngate = 48, kB4Gamma1 = 49, kB4Gamma2 = 50, kB4Vbx = 51, kB4Vbm = 52, kB4Xt = 53,
  kB4K1 = 54, kB4Kt1 = 55, kB4Kt1l = 56, kB4Kt2 = 57, kB4K2 = 58, kB4K3 = 59, kB4K3b = 60, kB4W0 = 61,
  kB4Dvtp0 = 62, kB4Dvtp1 = 63, kB4Lpe0 = 64, kB4Lpeb = 65, kB4Dvt0 = 66, kB4Dvt1 = 67, kB4Dvt2 = 68,
  kB4Dvt0w = 69, kB4Dvt1w = 70, kB4Dvt2w = 71, kB4Drout = 72, kB4Dsub = 73, kB4Vth0 = 74, kB4Eu = 75,
  kB4Ua = 76, kB4Ua1 = 77, kB4Ub = 78, kB4Ub1 = 79, kB4Uc = 80, kB4Uc1 = 81, kB4U0 = 82, kB4Ute = 83,
  kB4Voff = 84, kB4Minv = 85, kB4Voffl = 86, kB4Delta = 87, kB4Rdsw = 88, kB4Rdswmin = 89, kB4Rdwmin = 90,
  kB4Rswmin = 91, kB4Rsw = 92, kB4Rdw = 93, kB4Prwg = 94, kB4Prwb = 95, kB4Prt = 96, kB4Eta0 = 97,
  kB4Etab = 98, kB4Pclm = 99, kB4Pdiblc1 = 100, kB4Pdiblc2 = 101, kB4Pdiblcb = 102, kB4Fprout = 103,
  kB4Pdits = 104, kB4Pditsd = 105, kB4Pditsl = 106, kB4Pscbe1 = 107, kB4Pscbe2 = 108, kB4Pvag = 109,
  kB4Wr = 110, kB4Dwg = 111, kB4Dwb = 112, kB4B0 = 113, kB4B1 = 114, kB4Alpha0 = 115, kB4Alpha1 = 116,
  kB4Beta0 = 117, kB4Agidl = 118, kB4Bgidl = 119, kB4Cgidl = 120, kB4Egidl = 121, kB4Aigc = 122,
  kB4Bigc = 123, kB4Cigc = 124, kB4Aigsd = 125, kB4Bigsd = 126, kB4Cigsd = 127, kB4Aigbacc = 128,
  kB4Bigbacc = 129, kB4Cigbacc = 130, kB4Aigbinv = 131, kB4Bigbinv = 132, kB4Cigbinv = 133, kB4Nigc = 134,
  kB4Nigbacc = 135, kB4Nigbinv = 136, kB4Ntox = 137, kB4Eigbinv = 138, kB4Pigcd = 139, kB4Poxedge = 140,
  kB4Toxref = 141, kB4Ijthdfwd = 142, kB4Ijthsfwd = 143, kB4Ijthdrev = 144, kB4Ijthsrev = 145,
  kB4Xjbvd = 146, kB4Xjbvs = 147, kB4Bvd = 148, kB4Bvs = 149, kB4Xrcrg1 = 150, kB4Xrcrg2 = 151, kB4Vfb = 152,
  kB4Gbmin = 153, kB4Rbdb = 154, kB4Rbsb = 155, kB4Rbpb = 156, kB4Rbps = 157, kB4Rbpd = 158, kB4Tnoia = 159,
  kB4Tnoib = 160, kB4Ntnoi = 161, kB4Cgsl = 162, kB4Cgdl = 163, kB4Ckappas = 164, kB4Ckappad = 165,
  kB4Cf = 166, kB4Vfbcv = 167, kB4Clc = 168, kB4Cle = 169, kB4Dwc = 170, kB4Dlc = 171, kB4Xw = 172,
  kB4Xl = 173, kB4Dlcig = 174, kB4Dwj = 175, kB4Noff = 176, kB4Voffcv = 177, kB4Acde = 178, kB4Moin = 179,
  kB4Tcj = 180, kB4Tcjsw = 181, kB4Tcjswg = 182, kB4Tpb = 183, kB4Tpbsw = 184, kB4Tpbswg = 185,
  kB4Dmcg = 186, kB4Dmci = 187, kB4Dmdg = 188, kB4Dmcgt = 189, kB4Xgw = 190, kB4Xgl = 191, kB4Rshg = 192,
  kB4Ngcon = 193, kB4Lcdsc = 194, kB4Lcdscb = 195, kB4Lcdscd = 196, kB4Lcit = 197, kB4Lnfactor = 198,
  kB4Lxj = 199, kB4Lvsat = 200, kB4Lat = 201, kB4La0 = 202, kB4Lags = 203, kB4La1 = 204, kB4La2 = 205,
  kB4Lketa = 206, kB4Lnsub = 207, kB4Lndep = 208, kB4Lnsd = 209, kB4Lphin = 210, kB4Lngate = 211,
  kB4Lgamma1 = 212, kB4Lgamma2 = 213, kB4Lvbx = 214, kB4Lvbm = 215, kB4Lxt = 216, kB4Lk1 = 217,
  kB4Lkt1 = 218, kB4Lkt1l = 219, kB4Lkt2 = 220, kB4Lk2 = 221, kB4Lk3 = 222, kB4Lk3b = 223, kB4Lw0 = 224,
  kB4Ldvtp0 = 225, kB4Ldvtp1 = 226, kB4Llpe0 = 227, kB4Llpeb = 228, kB4Ldvt0 = 229, kB4Ldvt1 = 230,
  kB4Ldvt2 = 231, kB4Ldvt0w = 232, kB4Ldvt1w = 233, kB4Ldvt2w = 234, kB4Ldrout = 235, kB4Ldsub = 236,
  kB4Lvth0 = 237, kB4Lua = 238, kB4Lua1 = 239, kB4Lub = 240, kB4Lub1 = 241, kB4Luc = 242, kB4Luc1 = 243,
  kB4Lu0 = 244, kB4Leu = 245, kB4Lute = 246, kB4Lvoff = 247, kB4Lminv = 248, kB4Ldelta = 249, kB4Lrdsw = 250,
  kB4Lrsw = 251, kB4Lrdw = 252, kB4Lprwg = 253, kB4Lprwb = 254, kB4Lprt = 255, kB4Leta0 = 256,
  kB4Letab = 257, kB4Lpclm = 258, kB4Lpdiblc1 = 259, kB4Lpdiblc2 = 260, kB4Lpdiblcb = 261, kB4Lfprout = 262,
  kB4Lpdits = 263, kB4Lpditsd = 264, kB4Lpscbe1 = 265, kB4Lpscbe2 = 266, kB4Lpvag = 267, kB4Lwr = 268,
  kB4Ldwg = 269, kB4Ldwb = 270, kB4Lb0 = 271, kB4Lb1 = 272, kB4Lalpha0 = 273, kB4Lalpha1 = 274,
  kB4Lbeta0 = 275, kB4Lvfb = 276, kB4Lagidl = 277, kB4Lbgidl = 278, kB4Lcgidl = 279, kB4Legidl = 280,
  kB4Laigc = 281, kB4Lbigc = 282, kB4Lcigc = 283, kB4Laigsd = 284, kB4Lbigsd = 285, kB4Lcigsd = 286,
  kB4Laigbacc = 287, kB4Lbigbacc = 288, kB4Lcigbacc = 289, kB4Laigbinv = 290, kB4Lbigbinv = 291,
  kB4Lcigbinv = 292, kB4Lnigc = 293, kB4Lnigbacc = 294, kB4Lnigbinv = 295, kB4Lntox = 296, kB4Leigbinv = 297,
  kB4Lpigcd = 298, kB4Lpoxedge = 299, kB4Lxrcrg1 = 300, kB4Lxrcrg2 = 301, kB4Lcgsl = 302, kB4Lcgdl = 303,
  kB4Lckappas = 304, kB4Lckappad = 305, kB4Lcf = 306, kB4Lclc = 307, kB4Lcle = 308, kB4Lvfbcv = 309,
  kB4Lnoff = 310, kB4Lvoffcv = 311, kB4Lacde = 312, kB4Lmoin = 313, kB4Wcdsc = 314, kB4Wcdscb = 315,
  kB4Wcdscd = 316, kB4Wcit = 317, kB4Wnfactor = 318, kB4Wxj = 319, kB4Wvsat = 320, kB4Wat = 321,
  kB4Wa0 = 322, kB4Wags = 323, kB4Wa1 = 324, kB4Wa2 = 325, kB4Wketa = 326, kB4Wnsub = 327, kB4Wndep = 328,
  kB4Wnsd = 329, kB4Wphin = 330, kB4Wngate = 331, kB4Wgamma1 = 332, kB4Wgamma2 = 333, kB4Wvbx = 334,
  kB4Wvbm = 335, kB4Wxt = 336, kB4Wk1 = 337, kB4Wkt1 = 338, kB4Wkt1l = 339, kB4Wkt2 = 340, kB4Wk2 = 341,
  kB4Wk3 = 342, kB4Wk3b = 343, kB4Ww0 = 344, kB4Wdvtp0 = 345, kB4Wdvtp1 = 346, kB4Wlpe0 = 347,
  kB4Wlpeb = 348, kB4Wdvt0 = 349, kB4Wdvt1 = 350, kB4Wdvt2 = 351, kB4Wdvt0w = 352, kB4Wdvt1w = 353,
  kB4Wdvt2w = 354, kB4Wdrout = 355, kB4Wdsub = 356, kB4Wvth0 = 357, kB4Wua = 358, kB4Wua1 = 359,
  kB4Wub = 360, kB4Wub1 = 361, kB4Wuc = 362, kB4Wuc1 = 363, kB4Wu0 = 364, kB4Weu = 365, kB4Wute = 366,
  kB4Wvoff = 367, kB4Wminv = 368, kB4Wdelta = 369, kB4Wrdsw = 370, kB4Wrsw = 371, kB4Wrdw = 372,
  kB4Wprwg = 373, kB4Wprwb = 374, kB4Wprt = 375, kB4Weta0 = 376, kB4Wetab = 377, kB4Wpclm = 378,
  kB4Wpdiblc1 = 379, kB4Wpdiblc2 = 380, kB4Wpdiblcb = 381, kB4Wfprout = 382, kB4Wpdits = 383,
  kB4Wpditsd = 384, kB4Wpscbe1 = 385, kB4Wpscbe2 = 386, kB4Wpvag = 387, kB4Wwr = 388, kB4Wdwg = 389,
  kB4Wdwb = 390, kB4Wb0 = 391, kB4Wb1 = 392, kB4Walpha0 = 393, kB4Walpha1 = 394, kB4Wbeta0 = 395,
  kB4Wvfb = 396, kB4Wagidl = 397, kB4Wbgidl = 398, kB4Wcgidl = 399, kB4Wegidl = 400, kB4Waigc = 401,
  kB4Wbigc = 402, kB4Wcigc = 403, kB4Waigsd = 404, kB4Wbigsd = 405, kB4Wcigsd = 406, kB4Waigbacc = 407,
  kB4Wbigbacc = 408, kB4Wcigbacc = 409, kB4Waigbinv = 410, kB4Wbigbinv = 411, kB4Wcigbinv = 412,
  kB4Wnigc = 413, kB4Wnigbacc = 414, kB4Wnigbinv = 415, kB4Wntox = 416, kB4Weigbinv = 417, kB4Wpigcd = 418,
  kB4Wpoxedge = 419, kB4Wxrcrg1 = 420, kB4Wxrcrg2 = 421, kB4Wcgsl = 422, kB4Wcgdl = 423, kB4Wckappas = 424,
  kB4Wckappad = 425, kB4Wcf = 426, kB4Wclc = 427, kB4Wcle = 428, kB4Wvfbcv = 429, kB4Wnoff = 430,
  kB4Wvoffcv = 431, kB4Wacde = 432, kB4Wmoin = 433, kB4Pcdsc = 434, kB4Pcdscb = 435, kB4Pcdscd = 436,
  kB4Pcit = 437, kB4Pnfactor = 438, kB4Pxj = 439, kB4Pvsat = 440, kB4Pat = 441, kB4Pa0 = 442, kB4Pags = 443,
  kB4Pa1 = 444, kB4Pa2 = 445, kB4Pketa = 446, kB4Pnsub = 447, kB4Pndep = 448, kB4Pnsd = 449, kB4Pphin = 450,
  kB4Pngate = 451, kB4Pgamma1 = 452, kB4Pgamma2 = 453, kB4Pvbx = 454, kB4Pvbm = 455, kB4Pxt = 456,
  kB4Pk1 = 457, kB4Pkt1 = 458, kB4Pkt1l = 459, kB4Pkt2 = 460, kB4Pk2 = 461, kB4Pk3 = 462, kB4Pk3b = 463,
  kB4Pw0 = 464, kB4Pdvtp0 = 465, kB4Pdvtp1 = 466, kB4Plpe0 = 467, kB4Plpeb = 468, kB4Pdvt0 = 469,
  kB4Pdvt1 = 470, kB4Pdvt2 = 471, kB4Pdvt0w = 472, kB4Pdvt1w = 473, kB4Pdvt2w = 474, kB4Pdrout = 475,
  kB4Pdsub = 476, kB4Pvth0 = 477, kB4Pua = 478, kB4Pua1 = 479, kB4Pub = 480, kB4Pub1 = 481, kB4Puc = 482,
  kB4Puc1 = 483, kB4Pu0 = 484, kB4Peu = 485, kB4Pute = 486, kB4Pvoff = 487, kB4Pminv = 488, kB4Pdelta = 489,
  kB4Prdsw = 490, kB4Prsw = 491, kB4Prdw = 492, kB4Pprwg = 493, kB4Pprwb = 494, kB4Pprt = 495,
  kB4Peta0 = 496, kB4Petab = 497, kB4Ppclm = 498, kB4Ppdiblc1 = 499, kB4Ppdiblc2 = 500, kB4Ppdiblcb = 501,
  kB4Pfprout = 502, kB4Ppdits = 503, kB4Ppditsd = 504, kB4Ppscbe1 = 505, kB4Ppscbe2 = 506, kB4Ppvag = 507,
  kB4Pwr = 508, kB4Pdwg = 509, kB4Pdwb = 510, kB4Pb0 = 511, kB4Pb1 = 512, kB4Palpha0 = 513, kB4Palpha1 = 514,
  kB4Pbeta0 = 515, kB4Pvfb = 516, kB4Pagidl = 517, kB4Pbgidl = 518, kB4Pcgidl = 519, kB4Pegidl = 520,
  kB4Paigc = 521, kB4Pbigc = 522, kB4Pcigc = 523, kB4Paigsd = 524, kB4Pbigsd = 525, kB4Pcigsd = 526,
  kB4Paigbacc = 527, kB4Pbigbacc = 528, kB4Pcigbacc = 529, kB4Paigbinv = 530, kB4Pbigbinv = 531,
  kB4Pcigbinv = 532, kB4Pnigc = 533, kB4Pnigbacc = 534, kB4Pnigbinv = 535, kB4Pntox = 536, kB4Peigbinv = 537,
  kB4Ppigcd = 538, kB4Ppoxedge = 539, kB4Pxrcrg1 = 540, kB4Pxrcrg2 = 541, kB4Pcgsl = 542, kB4Pcgdl = 543,
  kB4Pckappas = 544, kB4Pckappad = 545, kB4Pcf = 546, kB4Pclc = 547, kB4Pcle = 548, kB4Pvfbcv = 549,
  kB4Pnoff = 550, kB4Pvoffcv = 551, kB4Pacde = 552, kB4Pmoin = 553, kB4Tnom = 554, kB4Cgso = 555,
  kB4Cgdo = 556, kB4Cgbo = 557, kB4Xpart = 558, kB4Af = 559, kB4Kf = 560, kB4Rsh = 561, kB4Jss = 562,
  kB4Jsd = 563, kB4Jsws = 564, kB4Jswd = 565, kB4Jswgs = 566, kB4Jswgd = 567, kB4Pbs = 568, kB4Pbd = 569,
  kB4Mjs = 570, kB4Mjd = 571, kB4Mjsws = 572, kB4Mjswd = 573, kB4Mjswgs = 574, kB4Mjswgd = 575,
  kB4Pbsws = 576, kB4Pbswd = 577, kB4Pbswgs = 578, kB4Pbswgd = 579, kB4Cjs = 580, kB4Cjd = 581,
  kB4Cjsws = 582, kB4Cjswd = 583, kB4Cjswgs = 584, kB4Cjswgd = 585, kB4Njs = 586, kB4Njd = 587,
  kB4Xtis = 588, kB4Xtid = 589, kB4Lint = 590, kB4Ll = 591, kB4Llc = 592, kB4Lln = 593, kB4Lw = 594,
  kB4Lwc = 595, kB4Lwn = 596, kB4Lwl = 597, kB4Lwlc = 598, kB4Lmin = 599, kB4Lmax = 600, kB4Wint = 601,
  kB4Wl = 602, kB4Wlc = 603, kB4Wln = 604, kB4Ww = 605, kB4Wwc = 606, kB4Wwn = 607, kB4Wwl = 608,
  kB4Wwlc = 609, kB4Wmin = 610, kB4Wmax = 611, kB4Noia = 612, kB4Noib = 613, kB4Noic = 614, kB4Lref = 615,
  kB4Wref = 616, kB4Binflag = 617, kB4Vth0m = 618, kB4Tempmod = 619, kB4Rnoia = 620, kB4Rnoib = 621,
  kB4Lintnoi = 622, kB4Lambda = 623, kB4Llambda = 624, kB4Wlambda = 625, kB4Plambda = 626, kB4Vtl = 627,
  kB4Lvtl = 628, kB4Wvtl = 629, kB4Pvtl = 630, kB4Xn = 631, kB4Lxn = 632, kB4Wxn = 633, kB4Pxn = 634,
  kB4Lc = 635, kB4Saref = 636, kB4Sbref = 637, kB4Wlod = 638, kB4Ku0 = 639, kB4Tku0 = 640, kB4Lku0 = 641,
  kB4Wku0 = 642, kB4Pku0 = 643, kB4Kvsat = 644, kB4Llodku0 = 645, kB4Wlodku0 = 646, kB4Kvth0 = 647,
  kB4Lkvth0 = 648, kB4Wkvth0 = 649, kB4Pkvth0 = 650, kB4Llodvth = 651, kB4Wlodvth = 652, kB4Stk2 = 653,
  kB4Lodk2 = 654, kB4Steta0 = 655, kB4Lodeta0 = 656, kB4Vfbsdoff = 657, kB4Lvfbsdoff = 658,
  kB4Wvfbsdoff = 659, kB4Pvfbsdoff = 660, kB4Jtsd = 661, kB4Jtss = 662, kB4Jtsswd = 663, kB4Jtssws = 664,
  kB4Jtsswgd = 665, kB4Jtsswgs = 666, kB4Njts = 667, kB4Njtssw = 668, kB4Njtsswg = 669, kB4Xtss = 670,
  kB4Xtsd = 671, kB4Xtssws = 672, kB4Xtsswd = 673, kB4Xtsswgs = 674, kB4Xtsswgd = 675, kB4Vtss = 676,
  kB4Vtsd = 677, kB4Vtssws = 678, kB4Vtsswd = 679, kB4Vtsswgs = 680, kB4Vtsswgd = 681, kB4Tnjts = 682,
  kB4Tnjtssw = 683, kB4Tnjtsswg = 684,
  // Derived values past the table (written by the temperature set-up).
  kB4Vtm0 = 685, kB4NjtsTemp = 686, kB4NjtsswTemp = 687, kB4NjtsswgTemp = 688, kB4JunctionVcrit = 689,
  kB4Factor1 = 690, kB4PhiBs = 691, kB4PhiBsws = 692, kB4PhiBswgs = 693, kB4SourceJs = 694,
  kB4SourceJsws = 695, kB4SourceJswgs = 696, kB4PhiBd = 697, kB4PhiBswd = 698, kB4PhiBswgd = 699,
  kB4DrainJs = 700, kB4DrainJsws = 701, kB4DrainJswgs = 702, kB4CjsTemp = 703, kB4CjdTemp = 704,
  kB4CjswsTemp = 705, kB4CjswdTemp = 706, kB4CjswgsTemp = 707, kB4CjswgdTemp = 708, kB4Vtm = 709,
  kB4Coxe = 710, kB4Coxp = 711, kB4Polarity = 712, kB4DeviceTemperature = 713,
};
inline constexpr int kBsim4ParameterCount = 685;
inline constexpr int kBsim4ValueCount = 714;

// Bits of the instance's mode-and-IC given word.
enum Bsim4GivenBit : std::int32_t {
  kB4GivenIcVds = 1, kB4GivenIcVgs = 2, kB4GivenIcVbs = 4, kB4GivenTrnqsmod = 8, kB4GivenAcnqsmod = 16,
  kB4GivenRbodymod = 32, kB4GivenRgatemod = 64, kB4GivenGeomod = 128, kB4GivenRgeomod = 256,
};

// The terminal voltages of one computation (n-channel sense) and the NQS charge voltage.
struct Bsim4Voltages {
  double vds, vgs, vbs, vges, vgms, vdbs, vsbs, vses, vdes, qdef;
};

// The channel terms that depend on the bulk voltage alone, kept for the last bulk voltage
// the load computed (an inverter's rarely moves): each term's value and slope by it.
constexpr int kBsim4BulkTermCount = 11;
struct Bsim4BulkTerms {
  double vbs;
  std::int32_t valid;  // cleared by the instance set-up
  double value[kBsim4BulkTermCount], slope[kBsim4BulkTermCount];
};

// The depletion charge of a junction and its capacitance at the last voltage computed.
struct Bsim4KeptJunctionCharge {
  double vj, charge, capacitance;
  std::int32_t valid;  // cleared by the instance set-up
};

// The size- and temperature-dependent values of one instance (the temperature set-up).
// binned holds every model parameter at the instance's size: the binned ones with their
// length, width and product terms, the others as the model gives them.
struct Bsim4Size {
  double l, w, nf;  // the instance sizes the set was computed for
  double dl, dlc, dlcig, dw, dwc, dwj;
  double leff, weff, leffCV, weffCV, weffCJ;
  double binned[kBsim4ParameterCount];
  double abulkCVfactor, u0temp, vsattemp, rds0, rdswmin, rd0, rdwmin, rs0, rswmin, tfactor, lc;
  double cgdo, cgso, cgbo;
  double phi, sqrtPhi, phis3, xdep0, sqrtXdep0, litl, vbi, vfbsd, cdep0;
  double toxRatio, toxRatioEdge, aechvb, bechvb, aechvbEdge, bechvbEdge;
  double mstar, voffcbn, ldeb, acde;
  double k1, k2, vbsc, vfb, vth0, k1ox, k2ox, vtfbphi1, vtfbphi2, theta0vb0, thetaRout, vfbzb;
  // Junctions and parasitics.
  double pseff, pdeff, aseff, adeff;
  double grgeltd, grbsb, grbdb, grbpb, grbps, grbpd;
  double sourceSatCurrent, drainSatCurrent;
  double xExpBVS, vjsmFwd, ivjsmFwd, sslpFwd, vjsmRev, ivjsmRev, sslpRev;
  double xExpBVD, vjdmFwd, ivjdmFwd, dslpFwd, vjdmRev, ivjdmRev, dslpRev;
  double sjctTempRevSatCur, djctTempRevSatCur, sswTempRevSatCur, dswTempRevSatCur;
  double sswgTempRevSatCur, dswgTempRevSatCur;
};

// What the noise reads of the last computation (the operating point): the channel's
// values of its own direction (one finger's current over Vdseff in idovVds, the charge
// model's bulk-charge factor, the centroid's oxide capacitance, Vgsteff + 2 Vt and the
// drain voltage the inversion charge is taken at), the channel resistance (RDSMOD 0) and
// the total source and drain conductances (RDSMOD 1). The noise forms what it derives
// from them, so the load keeps plain values only.
struct Bsim4NoiseInputs {
  double ueff, vgsteff, vdseff, abulk, abulkCV, coxeff, vgst2Vtm, channelVds, esatL, idovVds, nstar, beta;
  double rds, gdtot, gstot;
};

struct Bsim4Mosfet {
  DeviceInstance header;
  // Equation numbers.
  std::int32_t gateNode, drainNode, sourceNode, bulkNode;
  std::int32_t gateNodePrime, drainNodePrime, sourceNodePrime, bulkNodePrime;
  std::int32_t chargeNode, gateNodeMid, drainBulkNode, sourceBulkNode;
  std::int32_t sequence;
  double junctionLimitVt;
  double von, vdsat;
  // Instance parameters (VALUE text, then the model check's defaults).
  double l, w, ad, as, nrd, nrs, pd, ps;
  double sourceConductance, drainConductance;
  double rbdb, rbsb, rbpb, rbps, rbpd;
  double icVds, icVgs, icVbs;
  double nf;
  std::int32_t off;
  std::int32_t mode;  // +1 normal, -1 source and drain swapped
  std::int32_t trnqsMod, acnqsMod, rbodyMod, rgateMod, geoMod, rgeoMod;
  double min;  // MIN (read as an integer; a double so that stepping can write it)
  // Stress distances: no VALUE word sets them, so they stay 0 and unmarked.
  double sa, sb, sd;
  std::int32_t saGiven, sbGiven, sdGiven;
  // Given marks of the instance parameters, then the bits of Bsim4GivenBit.
  std::int32_t lGiven, wGiven, nfGiven, minGiven, adGiven, asGiven, nrdGiven, nrsGiven, pdGiven, psGiven;
  std::int32_t rbdbGiven, rbsbGiven, rbpbGiven, rbpdGiven, rbpsGiven;
  std::int32_t givenBits;
  Bsim4Size size;
  // The last computation (n-channel sense): the channel in its own direction (mode) with
  // gm, gds, gmbs, the substrate current with its conductances, the junctions, and every
  // current between the internal nodes as value and slopes by vgs, vds, vbs of the
  // instance's own orientation: the drain-to-source channel and substrate currents, the
  // drain and source leakage to the bulk, and the drain and bulk terminal totals the next
  // iteration predicts from.
  double cd, gm, gds, gmbs, csub, gbgs, gbds, gbbs;
  double cbs, gbs, cbd, gbd;
  double channel[4], substrateDrain[4], substrateSource[4], gidl[4], gisl[4];
  double drainTotal[4], bulkTotal[4];
  // The gate tunnelling currents (IGCMOD, IGBMOD) from the internal gate into the
  // internal source, drain and bulk, with their slopes.
  double tunnelSource[4], tunnelDrain[4], tunnelBulk[4];
  // Their parts for the report: the overlap currents Igs and Igd, the channel parts Igcs
  // and Igcd, and Igb.
  double igs, igd, igcs, igcd, igb;
  // The small-signal pass: conductances and capacitances between the internal nodes D',
  // G', S', B' (rows and columns in that order) for the AC load.
  double acConductance[4][4], acCapacitance[4][4];
  // With the body network: the junction conductances and capacitances, source and drain.
  double acJunction[4];
  // With RDSMOD 1: the bias-dependent source and drain resistances' conductances between
  // D', G', S', B', D, S (rows and columns in that order).
  double acExternal[6][6];
  // With RGATEMOD 2 (3): the gate resistance current's slopes by G (GM), G', D', S', B'.
  double acGate[5];
  // With RGATEMOD 3: the overlap capacitances of the mid gate to D', S', B'.
  double acMidGate[3];
  // With ACNQSMOD: the channel's time constant and the intrinsic (channel charge)
  // capacitances of the drain and source rows by D', G', S', B', whose admittances lag
  // by it in the AC load.
  double taunet;
  double acIntrinsic[2][4];
  // Voltages: present (this iteration), previous and earlier accepted points.
  double vbd, vdbd;
  Bsim4Voltages present, previous, earlier, earliest;
  Bsim4NoiseInputs noise;
  // The AC power pass: the gate, drain, source and bulk currents into the device.
  ComplexValue acTerminal[4];
  // Terminal currents cached for display.
  double ig, id, is, ib;
  // The charges between gs, gd, gb, bd and bs of the last charge computation (n-channel
  // sense; quasi-static also under TRNQSMOD).
  double pairCharge[5];
  // Set once the load has computed this instance: only then may a pass bypass it.
  std::int32_t evaluated;
  Bsim4BulkTerms bulk;
  Bsim4KeptJunctionCharge junctionCharge[2];  // source, drain
};

}  // namespace qv
