#!/usr/bin/env python3
"""Writes the six master tables of this folder ("kelm - *_table.csv").

The numbers come from the few constants below (growth per stage, the step
between maps, friend tiers); the names are listed row by row. Edit here and
rerun rather than editing the CSV files by hand:

    python3 assets/Table/make_tables.py            # rewrites the tables here
    python3 assets/Table/make_tables.py OUT_DIR    # or somewhere else

The balance intent is described in the README's Balance section.
"""
import math, os, sys
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
os.makedirs(OUT, exist_ok=True)

def big(v):
    """(rate, amount) with amount in [1, 1000) and 3 significant digits."""
    r = 0
    while v >= 1000: v /= 1000; r += 1
    digits = 3 - int(math.floor(math.log10(v))) - 1
    a = round(v, max(digits, 0))
    if a >= 1000: a /= 1000; r += 1
    return r, a

def num(x):
    if isinstance(x, int): return str(x)
    s = f'{x:.6f}'.rstrip('0').rstrip('.')
    return s if s else '0'

def write(name, header, rows):
    with open(os.path.join(OUT, f'kelm - {name}.csv'), 'w', encoding='utf-8', newline='\n') as f:
        f.write(','.join(header) + '\n')
        for r in rows:
            cells = [num(c) if not isinstance(c, str) else c for c in r]
            for c in cells: assert ',' not in c, c
            f.write(','.join(cells) + '\n')

# ---------------- maps ----------------
MAPS = [  # ja, en, zh, ko ; stage boss ja, en, zh, ko
 ('はじまりの草原','Meadow of First Light','初光草原','첫빛 초원', 'いばらイノシシ','Bramble Boar','荆棘野猪','가시덤불 멧돼지'),
 ('ささやきの森','Whispering Woods','低语森林','속삭임의 숲', '苔背の大鹿','Mossback Stag','苔背巨鹿','이끼등 큰사슴'),
 ('琥珀の峡谷','Amber Canyon','琥珀峡谷','호박빛 협곡', '峡谷の飛竜','Canyon Wyvern','峡谷飞龙','협곡 비룡'),
 ('霧の湿原','Misty Marsh','迷雾沼泽','안개 습지', '沼灯りガエル','Bog Lantern Toad','沼灯蟾蜍','늪등불 두꺼비'),
 ('銅の坑道','Copper Tunnels','赤铜矿道','구리 갱도', '錆あごモグラ','Rustjaw Mole','锈颚鼹鼠','녹슨턱 두더지'),
 ('沈んだ港町','Sunken Harbor','沉没港湾','가라앉은 항구', 'フジツボ提督','Barnacle Admiral','藤壶提督','따개비 제독'),
 ('灰の高原','Ashen Highlands','灰烬高原','잿빛 고원', '燃えさし大角羊','Cinder Ram','余烬公羊','불씨 큰뿔양'),
 ('霜帳の峰','Frostveil Peaks','霜幕群峰','서리장막 봉우리', '霜の巨像','Frost Colossus','冰霜巨像','서리 거상'),
 ('玻璃羽の砂漠','Glasswing Desert','琉璃翼沙漠','유리날개 사막', '砂時計サソリ','Sandglass Scorpion','沙漏蝎','모래시계 전갈'),
 ('歯車の遺跡','Clockwork Ruins','齿轮遗迹','톱니바퀴 유적', '歯車の番兵','Cogwork Sentinel','齿轮哨兵','톱니 파수병'),
 ('星降る湖','Starfall Lake','星落之湖','별이 지는 호수', '星明かりの大蛇','Starlit Serpent','星辉巨蛇','별빛 큰뱀'),
 ('茨塔の砦','Thornspire Keep','荆棘塔堡','가시탑 요새', '茨の看守','Thorn Warden','荆棘看守','가시 간수'),
 ('熾火の深洞','Emberdeep Caverns','余烬深窟','불씨 깊은 동굴', '溶岩の大顎','Magma Maw','熔岩巨颚','용암 아귀'),
 ('天穹の城塞','Skyreach Citadel','天穹城塞','천궁 성채', '雲の君主','Cloud Sovereign','云之君主','구름의 군주'),
 ('無限の螺旋回廊','Endless Spiral','无尽螺旋回廊','끝없는 나선 회랑', '螺旋の番人','Spiral Keeper','螺旋守门人','나선의 문지기'),
 ('月なき深淵','Moonless Abyss','无月深渊','달 없는 심연', '虚空ヤツメ','Void Lamprey','虚空七鳃鳗','허공 칠성장어'),
 ('残響の庭園','Garden of Echoes','回响庭园','메아리 정원', '残響のキマイラ','Echo Chimera','回响奇美拉','메아리 키메라'),
 ('クォーヴェインの玉座','Throne of Quorvane','阔尔维恩王座','쿼베인의 옥좌', '堕ちた王冠','The Fallen Crown','堕落王冠','몰락한 왕관'),
]
# Stages per map; every map ends on a stage boss. The endless map must hold
# the 90 000 stages that reincarnation can start it at.
STAGES = [30,40,50,50,60,60,70,70,80,80,90,90,100,100, 999990, 100,100,100]
ENDLESS = 14
# Per stage, hit points grow a little faster than gold (x1.205 against x1.178),
# so each map slowly closes in on the player until its next walls; a new map
# starts 1.5 times harder than the last one ended but pays twice as much.
HPUP, GOLDUP = 0.205, 0.178
H0, G0, JUMP, GJUMP = 25.0, 6.0, 1.5, 2.0
BOSSRATE = [3,3,2.6,2.6, 3.5,3.5,3.5,3.5,3.5,3.5, 4,4,4,4, 4, 4.5,4.5,4.5]
# stage-boss fragment: ability, amount per fragment
MAPFRAG = [(5,0.05),(7,0.05),(6,0.05),(8,0.1),(0,0.1),(1,0.1),(2,0.1),(3,0.1),(4,0.1),(15,0.1),
           (12,0.005),(9,0.02),(10,0.05),(24,0.05),(5,0.1),(7,0.1),(23,0.05),(6,0.1)]

def growth_steps(st): return st - st // 10

base = {}
hp, gold = H0, G0
chain = [m for m in range(18) if m != ENDLESS]
end = {}
for m in chain:
    base[m] = (hp, gold)
    st = STAGES[m]
    e_hp = hp * (1 + HPUP) ** growth_steps(st)
    e_gold = gold * (1 + GOLDUP) ** growth_steps(st)
    end[m] = (e_hp, e_gold)
    hp, gold = e_hp * JUMP, e_gold * GJUMP
    if m == 13:
        # The endless map (14) starts a little past map 13's end and has no end;
        # maps 15..17 continue from map 13 and stay ahead of it.
        base[ENDLESS] = (e_hp * 1.2, e_gold * 1.6)
        end[ENDLESS] = None

rows = []
for m in range(18):
    n = MAPS[m]
    hpb, gb = base[m]
    hr, ha = big(hpb); gr, ga = big(gb)
    d0 = round(25 + 35 * m / 17, 1); d1 = round(6 + 14 * m / 17, 1); d2 = round(1 + 4 * m / 17, 2)
    ab, aa = MAPFRAG[m]
    rows.append([m, m, n[0], n[1], n[2], n[3], STAGES[m], HPUP, hr, ha, GOLDUP, gr, ga, BOSSRATE[m],
                 round(1.0 + 0.5 * m, 1), n[4], n[5], n[6], n[7], ab, aa, d0, d1, d2, 0])
write('enemy_table', ['AreaNumber','MapImageNumber','MapName_ja','MapName_en','MapName_zh','MapName_ko','MaxStage',
      'HpUpRate','HpRate','HpAmount','GoldUpRate','GoldRate','GoldAmount','BossRate','TaisenBossHpRate',
      'BossName_ja','BossName_en','BossName_zh','BossName_ko','AbilityNumber','AbilityAmount',
      'SoubiDrop0','SoubiDrop1','SoubiDrop2','SoubiDrop3'], rows)

# ---------------- area bosses ----------------
BOSSES = [  # names, host map, healing attributes (0-4 friends, 5 taps), fragment ability, amount, stones, limit
 ('古の根母','Ancient Rootmother','远古根母','태고의 뿌리어미', 0, [], 14, 0.05, 1, 30),
 ('陰翅の大蛾','Gloomwing Moth','阴翼巨蛾','그늘날개 나방', 1, [0], 11, 0.5, 2, 30),
 ('水晶のバジリスク','Quartz Basilisk','石英蛇怪','석영 바실리스크', 2, [3], 20, 0.1, 3, 30),
 ('沼のヒュドラ','Marsh Hydra','沼泽九头蛇','늪의 히드라', 3, [1], 25, 0.2, 5, 30),
 ('鉄の掘削獣','Iron Burrower','钢铁掘地兽','강철 굴착수', 4, [3], 16, 0.1, 6, 30),
 ('溺海のリヴァイアサン','Drowned Leviathan','溺海利维坦','익사한 리바이어선', 5, [1], 1, 0.15, 7, 30),
 ('熾火の不死鳥','Ember Phoenix','余烬不死鸟','불씨 불사조', 6, [0], 0, 0.15, 8, 30),
 ('氷河のベヒモス','Glacier Behemoth','冰川贝希摩斯','빙하의 베히모스', 7, [1, 2], 19, 0.5, 10, 35),
 ('砂丘のスフィンクス','Dune Sphinx','沙丘斯芬克斯','모래언덕 스핑크스', 8, [2, 3], 21, 0.05, 11, 35),
 ('機械仕掛けの巨神','Clockwork Titan','机械巨神','태엽 거신', 9, [0, 3], 18, 1.0, 12, 35),
 ('星雲のクラーケン','Nebula Kraken','星云克拉肯','성운 크라켄', 10, [1, 4], 22, 0.02, 14, 35),
 ('茨の女王','Briar Queen','荆棘女王','가시덤불 여왕', 11, [2, 3], 2, 0.15, 15, 35),
 ('黒曜の古竜','Obsidian Wyrm','黑曜古龙','흑요석 고룡', 12, [0, 5], 17, 0.2, 17, 40),
 ('嵐のグリフォン','Tempest Griffin','风暴狮鹫','폭풍 그리폰', 13, [2, 4], 13, 0.005, 20, 40),
 ('螺旋の亡霊','Spiral Wraith','螺旋怨灵','나선의 망령', 15, [4, 5], 4, 0.15, 22, 40),
 ('深淵の大顎','Abyssal Maw','深渊巨颚','심연의 큰아귀', 15, [1, 3, 5], 3, 0.15, 24, 40),
 ('残響の熾天使','Echo Seraph','回响炽天使','메아리 치천사', 16, [0, 4], 7, 0.1, 26, 45),
 ('月砕き','Moonbreaker','碎月者','달을 부수는 자', 16, [3, 4, 5], 5, 0.15, 28, 45),
 ('双影の王','Twin Shadow King','双影之王','쌍그림자 왕', 17, [0, 1, 2], 9, 0.05, 30, 45),
 ('永劫のクォーヴェイン','Quorvane Eternal','永劫阔尔维恩','영겁의 쿼베인', 17, [0, 2, 4, 5], 25, 0.25, 35, 50),
]
# ---------------- equipment ----------------
SOUBI = [  # ja, en, zh, ko, ability, rank, amount, per level
 ('樫のこん棒','Oak Cudgel','橡木短棍','참나무 곤봉',5,0,0.1,0.02),
 ('旅人の短剣','Traveler\'s Dagger','旅人短剑','나그네의 단검',8,0,0.5,0.1),
 ('革の小盾','Leather Buckler','皮革小圆盾','가죽 소형 방패',13,0,0.01,0.002),
 ('麦わら帽子','Straw Hat','草帽','밀짚모자',14,0,0.1,0.02),
 ('幸運の小石','Lucky Pebble','幸运石子','행운의 조약돌',20,0,0.2,0.05),
 ('銅の指輪','Copper Ring','铜戒指','구리 반지',6,0,0.05,0.01),
 ('つぎはぎの外套','Patchwork Cloak','补丁斗篷','누더기 망토',19,0,1,0.2),
 ('鉄の籠手','Iron Gauntlet','铁护手','강철 건틀릿',7,0,0.1,0.02),
 ('狩人の投石器','Hunter\'s Sling','猎人投石索','사냥꾼의 투석기',2,0,0.15,0.03),
 ('苔のお守り','Moss Charm','青苔护符','이끼 부적',3,0,0.15,0.03),
 ('ブリキのランタン','Tin Lantern','锡皮提灯','양철 랜턴',4,0,0.15,0.03),
 ('丈夫な長靴','Sturdy Boots','结实长靴','튼튼한 장화',11,0,1,0.2),
 ('魚骨の槍','Fishbone Spear','鱼骨长矛','물고기뼈 창',1,0,0.15,0.03),
 ('土のアミュレット','Clay Amulet','陶土护身符','흙 목걸이',15,0,0.15,0.03),
 ('縄の帯','Rope Belt','麻绳腰带','밧줄 허리띠',12,0,0.01,0.002),
 ('松の短弓','Pine Shortbow','松木短弓','소나무 단궁',0,0,0.15,0.03),
 ('銀の細剣','Silver Rapier','银质细剑','은빛 레이피어',5,1,0.3,0.05),
 ('潮織りの法衣','Tidewoven Robe','织潮法袍','물결직 법의',1,1,0.4,0.08),
 ('熾火硝子の小刀','Emberglass Knife','烬火琉璃刀','불씨유리 단도',0,1,0.4,0.08),
 ('梟羽の帽子','Owlfeather Cap','枭羽帽','올빼미깃 모자',10,1,0.5,0.1),
 ('疾風の靴','Gale Boots','疾风之靴','질풍의 신발',2,1,0.4,0.08),
 ('鉄樹皮の盾','Ironbark Shield','铁树皮盾','철나무껍질 방패',3,1,0.4,0.08),
 ('月紋のペンダント','Mooncrest Pendant','月纹吊坠','달무늬 펜던트',4,1,0.4,0.08),
 ('満ちる金袋','Pouch of Plenty','丰盈钱袋','넘치는 금화 주머니',6,1,0.2,0.04),
 ('石英の杖','Quartz Wand','石英魔杖','석영 지팡이',7,1,0.3,0.05),
 ('鷹目の片眼鏡','Hawkeye Monocle','鹰眼单片镜','매의 눈 외알안경',9,1,0.1,0.02),
 ('ルーンの腕輪','Runed Bracer','符文护腕','룬 팔찌',18,1,5,1),
 ('茨の鞭','Thorn Whip','荆棘鞭','가시 채찍',16,1,0.5,0.1),
 ('竜骨の大斧','Dragonbone Axe','龙骨巨斧','용뼈 큰도끼',5,2,1.0,0.2),
 ('嵐呼びの杖','Stormcaller Staff','唤风暴法杖','폭풍부름 지팡이',7,2,1.0,0.2),
 ('霧のヴェール','Veil of Mist','迷雾面纱','안개 베일',21,2,0.1,0.02),
 ('不死鳥の羽根飾り','Phoenix Plume','不死鸟羽饰','불사조 깃장식',17,2,1.0,0.2),
 ('霜牙の剣','Frostfang Blade','霜牙之剑','서리송곳니 검',8,2,2,0.3),
 ('賢者の砂時計','Sage\'s Hourglass','贤者沙漏','현자의 모래시계',11,2,5,1),
 ('黄金鱗の鎧','Golden Scale Mail','金鳞甲','황금비늘 갑옷',6,2,0.6,0.1),
 ('蒼玉の冠','Sapphire Crown','蓝宝石王冠','청옥 왕관',23,2,0.3,0.05),
 ('クォーヴェイン紋章剣','Quorvane Crest Blade','阔尔维恩纹章剑','쿼베인 문장검',5,3,3.0,0.5),
 ('星鍛えの斧槍','Starforged Halberd','星锻战戟','별단조 미늘창',7,3,3.0,0.5),
 ('日蝕のマント','Eclipse Mantle','日蚀披风','일식의 망토',24,3,1.0,0.2),
 ('深淵の心臓','Heart of the Abyss','深渊之心','심연의 심장',22,3,0.05,0.01),
]
rows = [[i, s[4], s[5], s[6], s[7], s[0], s[1], s[2], s[3]] for i, s in enumerate(SOUBI)]
write('soubi_table', ['SoubiNumber','AbilityNumber','RareRate','Amount','AmountRate','Name_ja','Name_en','Name_zh','Name_ko'], rows)
by_rank = {r: [i for i, s in enumerate(SOUBI) if s[5] == r] for r in range(4)}

# Area boss n stands on map n (0..13); maps 15, 16 and 17 hold two each, the
# second of a pair 1.6 times as strong. Hit points: 6 times the host map's
# last stage boss, a short run of farming and buying past the map's clear. The
# length of the first run comes from the maps themselves (hit points outgrow
# gold per stage), not from the area bosses: at 72 times each boss became a
# wall of 12 to 20 minutes of farming.
# Drops: slot 0 (50 %) common, 1 (25 %) common or uncommon, 2 (12.5 %)
# uncommon, 3 (9.5 %) rare, 4 (3 %) rare or legendary; the first bosses leave
# the upper slots empty.
SECOND_OF_PAIR = (15, 17, 19)
boss_rows = []
for b, B in enumerate(BOSSES):
    host = B[4]
    e_hp, e_gold = end[host]
    strength = 1.6 if b in SECOND_OF_PAIR else 1.0
    hr, ha = big(e_hp * (1 + BOSSRATE[host]) * 6 * strength)
    gr, ga = big(e_gold * 30 * strength)
    heals = [1 if i in B[5] else 0 for i in range(6)]
    r0, r1, r2, r3 = by_rank[0], by_rank[1], by_rank[2], by_rank[3]
    drops = [r0[b % len(r0)], r0[(b + 7) % len(r0)] if b < 6 else r1[b % len(r1)], r1[(b + 5) % len(r1)],
             r2[b % len(r2)], r3[b % len(r3)] if b >= 8 else r2[(b + 3) % len(r2)]]
    if b == 0: drops[2:] = [-1, -1, -1]
    elif b < 3: drops[3:] = [-1, -1]
    elif b < 5: drops[4] = -1
    boss_rows.append([b, B[9], hr, ha, gr, ga] + heals + drops + [B[8], B[0], B[1], B[2], B[3], B[6], B[7]])
write('boss_table', ['BossNumber','LimitTime','HpRate','HpAmount','GoldRate','GoldAmount','Zokusei0','Zokusei1','Zokusei2',
      'Zokusei3','Zokusei4','Zokusei5','Drop0','Drop1','Drop2','Drop3','Drop4','StoneAmount','Name_ja','Name_en','Name_zh',
      'Name_ko','AbilityNumber','AbilityAmount'], boss_rows)

# ---------------- friends ----------------
FRIENDS = [  # ja, en, zh, ko, attribute, passive ability, per step, levels per step, speed
 ('見習い騎士ピップ','Pip the Squire','见习骑士皮普','견습 기사 핍',3,5,0.1,25,1.0),
 ('薬草師ミラ','Mira the Herbalist','药草师米拉','약초사 미라',2,7,0.1,25,1.2),
 ('鋳掛け屋ボルト','Bolt the Tinker','修补匠博尔特','땜장이 볼트',0,14,0.1,25,0.8),
 ('射手セーブル','Sable the Archer','弓手赛博','궁수 세이블',2,8,0.5,25,1.0),
 ('森祈りのジュニパー','Juniper the Grove Keeper','林守者朱尼珀','숲지기 주니퍼',3,3,0.2,25,1.5),
 ('拳闘士ルーク','Rook the Brawler','拳斗士鲁克','권투사 루크',0,5,0.15,25,0.8),
 ('灯守りルーメン','Lumen the Lamplighter','掌灯人卢门','등불지기 루멘',4,6,0.05,25,1.2),
 ('潮呼びテッサ','Tessa the Tidecaller','唤潮者泰莎','물결부름 테사',1,1,0.2,25,1.5),
 ('狐の斥候フェニック','Fennick the Fox Scout','狐狸斥候芬尼克','여우 척후병 페닉',2,20,0.2,25,0.8),
 ('石工ゴラン','Gorran the Stonemason','石匠戈兰','석공 고란',3,3,0.2,25,2.0),
 ('風乗りイゾルデ','Ysolde the Windrider','御风者伊索尔德','바람기수 이졸데',2,23,0.05,25,1.0),
 ('修道士アルダー','Brother Alder','修士奥尔德','수도사 알더',4,11,1,50,1.5),
 ('決闘士ケストレル','Kestrel the Duelist','决斗士凯斯特','결투사 케스트럴',0,8,0.5,25,0.8),
 ('骨の吟遊詩人マロウ','Marrow the Bone Bard','骨之吟游诗人马罗','뼈의 음유시인 매로',4,4,0.2,25,1.2),
 ('真珠採りコラリン','Coraline the Pearl Diver','采珠人珂拉琳','진주잡이 코랄린',1,16,0.25,25,1.2),
 ('熾火の鍛冶師ハスク','Hask the Ember Smith','余烬铁匠哈斯克','불씨 대장장이 하스크',0,0,0.2,25,2.0),
 ('空の船乗りレン','Wren the Sky Sailor','天空水手雷恩','하늘 뱃사람 렌',2,9,0.05,25,1.0),
 ('老婆シスル','Old Mother Thistle','蓟草婆婆','시슬 할멈',3,18,2,25,1.5),
 ('夜刃ヴェスパー','Vesper the Night Blade','夜刃维斯珀','밤칼날 베스퍼',4,5,0.2,25,0.8),
 ('氷河僧オリン','Orrin the Glacier Monk','冰川僧奥林','빙하승 오린',1,19,1,25,1.5),
 ('嵐舞いゼフィラ','Zephyra the Storm Dancer','风暴舞者泽菲拉','폭풍춤꾼 제피라',2,7,0.15,25,1.0),
 ('ゴーレム使いブラムウェル','Bramwell the Golem Keeper','魔像师布拉姆韦尔','골렘지기 브램웰',3,15,0.2,25,2.0),
 ('暁の騎士セラフィーヌ','Seraphine the Dawn Knight','破晓骑士塞拉菲娜','새벽 기사 세라핀',4,12,0.01,25,1.2),
 ('影織りニクス','Nyx the Shade Weaver','织影者妮克丝','그림자 직조사 닉스',1,24,0.05,25,1.2),
 ('ハロウ船長','Captain Harrow','哈罗船长','해로우 선장',1,17,0.3,25,1.5),
 ('火山の賢者イグニス','Ignis the Volcano Sage','火山贤者伊格尼斯','화산 현자 이그니스',0,6,0.1,25,2.0),
 ('雨の巫女カラ','Calla the Rain Oracle','雨之神谕卡拉','비의 무녀 칼라',1,10,0.2,25,1.2),
 ('荒野の狩人ソーン','Thorne the Wild Hunter','荒野猎人索恩','황야 사냥꾼 손',3,21,0.05,25,0.8),
 ('陽の守護者アウレリア','Aurelia the Sun Warden','太阳守护者奥蕾莉亚','태양 수호자 아우렐리아',4,13,0.01,25,1.5),
 ('星渡りモロウ','Morrow the Star Wanderer','星游者莫罗','별방랑자 모로',0,23,0.1,25,1.0),
]
# Friend tiers: each costs 100 times the one before (a new friend about every
# 30 hero levels); damage per second per gold at hire 0.4, 0.935 times less per
# tier; per level damage x1.2 against cost x1.26, the larger steps every tenth
# and hundredth level (x2.6 / x17 damage against x1.78 / x8.8 cost) keeping a
# levelled friend worth buying.
FC, EFF0, EFFD, FE, FG = 100.0, 0.4, 0.935, 0.2, 0.26
rows = []
for i, F in enumerate(FRIENDS):
    cost = 50 * FC ** i
    per_attack = cost * EFF0 * EFFD ** i * F[8]
    dr, da = big(per_attack); gr, ga = big(cost)
    rows.append([i, F[4], dr, da, FE, F[8], gr, ga, FG, F[5], F[6], F[7], F[0], F[1], F[2], F[3]])
write('friend_table', ['FriendNumber','ZokuseiNumber','DamageRate','DamageAmount','DamageUpRate','Speed','GoldRate','GoldAmount',
      'GoldUpRate','SkillNumber','SkillUpRate','SkillUpCount','Name_ja','Name_en','Name_zh','Name_ko'], rows)

# ---------------- treasures ----------------
HIHOU = [  # ja, en, zh, ko, ability, bonus, amount, per level
 ('ささやく巻貝','Whispering Conch','低语海螺','속삭이는 소라',5,0.05,0.2,0.1),
 ('黄昏の砂時計','Hourglass of Dusk','黄昏沙漏','황혼의 모래시계',11,0.03,2,1),
 ('始まりの王の冠','Crown of the First King','初王之冠','최초의 왕관',7,0.05,0.2,0.1),
 ('消えない蝋燭','Everburning Candle','长明烛','꺼지지 않는 촛불',0,0.04,0.3,0.15),
 ('隠れ星の地図','Map of Hidden Stars','隐星地图','숨은 별의 지도',20,0.04,0.5,0.2),
 ('竜眼の宝石','Dragon\'s Eye Gem','龙眼宝石','용의 눈 보석',8,0.05,1,0.5),
 ('暁の羽根','Feather of Dawn','破晓之羽','새벽의 깃털',4,0.04,0.3,0.15),
 ('凪の鐘','Bell of Calm Seas','静海之钟','잔잔한 바다의 종',1,0.04,0.3,0.15),
 ('忘れられた名の書','Tome of Forgotten Names','遗忘之名典籍','잊힌 이름의 책',10,0.04,1,0.5),
 ('豊穣の杯','Chalice of Plenty','丰饶圣杯','풍요의 성배',6,0.06,0.2,0.1),
 ('運命の羅針盤','Compass of Fate','命运罗盘','운명의 나침반',9,0.04,0.2,0.1),
 ('残響の仮面','Mask of Echoes','回响面具','메아리 가면',24,0.05,0.2,0.1),
 ('銀の竪琴','Silver Harp','银竖琴','은빛 하프',2,0.04,0.3,0.15),
 ('世界樹の種','Seed of the World Tree','世界树之种','세계수의 씨앗',3,0.04,0.3,0.15),
 ('薄明の鏡','Mirror of Twilight','薄暮之镜','황혼녘의 거울',23,0.05,0.2,0.1),
 ('悠久の錨','Anchor of Ages','悠久之锚','영겁의 닻',19,0.03,3,1),
 ('九つ錠の鍵','Key of Nine Locks','九锁之钥','아홉 자물쇠의 열쇠',13,0.03,0.02,0.01),
 ('黄金の揺り籠','Golden Cradle','黄金摇篮','황금 요람',25,0.03,0,1),
 ('魂のランタン','Lantern of Souls','灵魂提灯','영혼의 등불',18,0.03,10,5),
 ('永遠の指輪','Ring of Eternity','永恒之戒','영원의 반지',12,0.05,0.02,0.01),
]
rows = [[i, h[4], h[5], h[6], h[7], h[0], h[1], h[2], h[3]] for i, h in enumerate(HIHOU)]
write('hihou_table', ['HihouNumber','AbilityNumber','HihouBonus','Amount','AmountRate','Name_ja','Name_en','Name_zh','Name_ko'], rows)

# ---------------- abilities ----------------
X, P, S = ('', 1), ('%', 0), ('s', 0)
ABIL = [
 ('炎の仲間のダメージ×','Flame friends\' damage ×','火属性伙伴伤害×','불꽃 동료 데미지×', X),
 ('水の仲間のダメージ×','Water friends\' damage ×','水属性伙伴伤害×','물 동료 데미지×', X),
 ('風の仲間のダメージ×','Wind friends\' damage ×','风属性伙伴伤害×','바람 동료 데미지×', X),
 ('土の仲間のダメージ×','Earth friends\' damage ×','土属性伙伴伤害×','대지 동료 데미지×', X),
 ('光の仲間のダメージ×','Light friends\' damage ×','光属性伙伴伤害×','빛 동료 데미지×', X),
 ('タップダメージ×','Tap damage ×','点击伤害×','탭 데미지×', X),
 ('全ての敵のゴールド×','Gold from all enemies ×','所有敌人金币×','모든 적 골드×', X),
 ('仲間全員のダメージ×','All friends\' damage ×','全体伙伴伤害×','모든 동료 데미지×', X),
 ('クリティカル率+','Critical chance +','暴击率+','치명타 확률+', P),
 ('装備ドロップ率+','Equipment drop chance +','装备掉落率+','장비 드롭률+', P),
 ('かけらドロップ率+','Fragment drop chance +','碎片掉落率+','조각 드롭률+', P),
 ('スキル効果時間+','Skill duration +','技能持续时间+','스킬 지속시간+', S),
 ('ステージボスHP−','Stage boss HP −','关卡首领HP−','스테이지 보스 HP−', ('', 0)),
 ('エリアボスHP−','Area boss HP −','区域首领HP−','지역 보스 HP−', ('', 0)),
 ('雑魚敵のゴールド×','Gold from common enemies ×','普通敌人金币×','일반 적 골드×', X),
 ('ステージボスのゴールド×','Gold from stage bosses ×','关卡首领金币×','스테이지 보스 골드×', X),
 ('レア敵のゴールド×','Gold from rare enemies ×','稀有敌人金币×','레어 적 골드×', X),
 ('エリアボスのゴールド×','Gold from area bosses ×','区域首领金币×','지역 보스 골드×', X),
 ('スキル待ち時間−','Skill cooldown −','技能冷却时间−','스킬 대기시간−', S),
 ('エリアボス制限時間+','Area boss time limit +','区域首领时限+','지역 보스 제한시간+', S),
 ('レア敵出現率+','Rare enemy chance +','稀有敌人出现率+','레어 적 출현율+', P),
 ('スーパーレア出現率+','Super rare chance +','超稀有敌人出现率+','슈퍼 레어 출현율+', P),
 ('ウルトラレア出現率+','Ultra rare chance +','极稀有敌人出现率+','울트라 레어 출현율+', P),
 ('仲間の数でタップダメージ×','Tap damage per friend ×','按伙伴数点击伤害×','동료 수 비례 탭 데미지×', X),
 ('かけらの種類でタップダメージ×','Tap damage per fragment kind ×','按碎片种类点击伤害×','조각 종류 비례 탭 데미지×', X),
 ('転生ゴールドLv','Rebirth gold Lv','转生金币Lv','환생 골드 Lv', ('', 0)),
]
rows = [[i, a[0], a[1], a[2], a[3], a[4][0], a[4][1]] for i, a in enumerate(ABIL)]
write('ability_table', ['AbilityNumber','Name_ja','Name_en','Name_zh','Name_ko','Tani','TextAmount'], rows)
print('tables written to', OUT)
