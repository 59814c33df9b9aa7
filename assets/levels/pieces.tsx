<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="pieces" tilewidth="64" tileheight="64" tilecount="32" columns="8">
 <image source="pieces.png" width="512" height="256"/>
 <tile id="0">
  <properties>
   <property name="type" value="random"/>
  </properties>
 </tile>
 <tile id="1">
  <properties>
   <property name="type" value="element1"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="type" value="element2"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="type" value="element3"/>
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="type" value="element4"/>
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="type" value="element5"/>
  </properties>
 </tile>
 <tile id="6">
  <properties>
   <property name="type" value="randombomb"/>
  </properties>
 </tile>
 <tile id="7">
  <properties>
   <property name="type" value="bombelement1"/>
  </properties>
 </tile>
 <tile id="8">
  <properties>
   <property name="type" value="bombelement2"/>
  </properties>
 </tile>
 <tile id="9">
  <properties>
   <property name="type" value="bombelement3"/>
  </properties>
 </tile>
 <tile id="10">
  <properties>
   <property name="type" value="bombelement4"/>
  </properties>
 </tile>
 <tile id="11">
  <properties>
   <property name="type" value="bombelement5"/>
  </properties>
 </tile>
 <tile id="12">
  <properties>
   <property name="type" value="blank"/>
  </properties>
 </tile>
 <tile id="13">
  <properties>
   <property name="type" value="jelly"/>
  </properties>
 </tile>
 <tile id="14">
  <properties>
   <property name="type" value="magicterrain"/>
  </properties>
 </tile>
 <tile id="15">
  <properties>
   <property name="type" value="bubble"/>
  </properties>
 </tile>
 <tile id="16">
  <properties>
   <property name="type" value="ice"/>
  </properties>
 </tile>
 <tile id="17">
  <properties>
   <property name="type" value="ice2"/>
  </properties>
 </tile>
 <tile id="18">
  <properties>
   <property name="type" value="ice2magicterrain"/>
  </properties>
 </tile>
 <tile id="19">
  <properties>
   <property name="type" value="shell"/>
  </properties>
 </tile>
 <tile id="20">
  <properties>
   <property name="type" value="zergpos"/>
  </properties>
 </tile>
 <tile id="21">
  <properties>
   <property name="type" value="zerg"/>
  </properties>
 </tile>
 <tile id="22">
  <properties>
   <property name="type" value="end"/>
  </properties>
 </tile>
 <tile id="23">
  <properties>
   <property name="type" value="minifishtank"/>
  </properties>
 </tile>
 <tile id="24">
  <properties>
   <property name="type" value="eatpropmonster"/>
  </properties>
 </tile>
 <tile id="25">
  <properties>
   <property name="type" value="compose1"/>
  </properties>
 </tile>
 <tile id="26">
  <properties>
   <property name="type" value="compose2"/>
  </properties>
 </tile>
 <tile id="27">
  <properties>
   <property name="proptype" value="1"/>
   <property name="type" value="compose3"/>
  </properties>
 </tile>
 <tile id="28">
  <properties>
   <property name="proptype" value="2"/>
   <property name="type" value="compose3"/>
  </properties>
 </tile>
 <tile id="29">
  <properties>
   <property name="type" value="compose4"/>
  </properties>
 </tile>
 <tile id="30">
  <properties>
   <property name="type" value="compose5"/>
  </properties>
 </tile>
 <tile id="31">
  <properties>
   <property name="type" value="universal"/>
  </properties>
 </tile>
</tileset>
